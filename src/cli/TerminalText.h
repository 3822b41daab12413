#pragma once

#include <QByteArray>
#include <QString>

namespace qrv {

// Text from a profile or a file on its way to a terminal: a control character other than TAB
// would act there (change the title or colours, move the cursor, forge a line), and a
// bidirectional control would turn the rest of the line around, so each is written as a visible
// escape: "\n" for LF, "\r" for CR, "\xHH" for the other C0 and C1 controls and DEL (ESC is
// "\x1b", CSI "\x9b"), "\uHHHH" for the bidirectional ones ("\u202e").
// The backslash itself is left alone, as full names hold it.
QString TerminalText(QStringView text);
// The same appended to `out` as UTF-8.
void AppendTerminalUtf8(QByteArray& out, QStringView text);
// A message of the program: escaped as above, except that the line break before the system's
// description in a file error ("Error 53: ...'." + CR + "File not found") becomes a line feed.
QString TerminalMessage(const QString& message);

} // namespace qrv
