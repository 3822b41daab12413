#pragma once

#include <QString>

namespace qrv {

// True when a file or a folder exists at the path; never reports an error.
bool FileExists(const QString& path);
// The part after the last "/" or "\"; the whole text when there is none.
QString FileNameOfPath(const QString& path);

// A buffer of many megabytes about to be filled (a profile read or written): asks the system
// for large pages, so filling it takes a few hundred page faults rather than tens of thousands.
// Only a hint; does nothing where large pages are not offered.
void AdviseLargeBuffer(char* data, qsizetype size);
// Hands the whole pages between `begin` and `end` of such a buffer back to the system; they read
// as zeros afterwards. For a buffer that will not be read there again.
void ReleaseBufferPages(const char* begin, const char* end);

} // namespace qrv
