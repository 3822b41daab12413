#pragma once

#include <QString>

namespace qrv {

// True when a file or a folder exists at the path; never reports an error.
bool FileExists(const QString& path);
// The part after the last "/" or "\"; the whole text when there is none.
QString FileNameOfPath(const QString& path);

} // namespace qrv
