#pragma once

#include <QString>

namespace qrv {

// Which links a write refuses to follow. A save replaces its target by renaming a temporary file
// over it, so the kernel's rule against following a stranger's link in a shared folder (which
// guards opens) never applies: the program applies it itself.
enum class LinkRule {
    // A link another user (not root) made in a sticky or world-writable folder, anywhere along
    // the chain of links: someone else chose the file that would be replaced.
    StrangersLinks,
    // The same, and a link that points nowhere: a save would create the file it names. For the
    // command-line tool, which asks nothing.
    StrangersAndDanglingLinks,
};

// The program's message refusing to write to `path` ("Error 70: Could not open file '...'." and
// a line naming the link and its target), or the empty text when a write may go ahead.
QString RefusedLinkMessage(const QString& path, LinkRule rule);

} // namespace qrv
