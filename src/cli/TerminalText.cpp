/*
 * Escapes control and bidirectional characters in text bound for a terminal so they show instead
 * of acting. TerminalText returns the text unchanged when nothing needs escaping, and otherwise
 * rebuilds it from the first such character. AppendTerminalUtf8 and TerminalMessage build on it.
 */
#include "TerminalText.h"

#include "util/ControlCharacters.h"

#include <QRegularExpression>

namespace qrv {

namespace {

bool NeedsEscape(char16_t c)
{
    return (IsControlCharacter(c) && c != u'\t') || IsBidiControl(c);
}

void AppendEscape(QString& out, char16_t c)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    switch (c) {
    case u'\n':
        out += u"\\n";
        break;
    case u'\r':
        out += u"\\r";
        break;
    default:
        // Only a bidirectional control reaches here above 0xFF; BidiControlEscape writes its form.
        if (c > 0xFF) {
            out += BidiControlEscape(c);
            break;
        }
        out += u"\\x";
        out += QChar(kHex[c >> 4]);
        out += QChar(kHex[c & 0xF]);
    }
}

} // namespace

QString TerminalText(QStringView text)
{
    // i stops at the first character needing an escape; the text before it is copied in one piece.
    qsizetype i = 0;
    while (i < text.size() && !NeedsEscape(text[i].unicode()))
        ++i;
    if (i == text.size())
        return text.toString();
    QString out = text.first(i).toString();
    out.reserve(text.size() + 8);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (NeedsEscape(c))
            AppendEscape(out, c);
        else
            out += QChar(c);
    }
    return out;
}

void AppendTerminalUtf8(QByteArray& out, QStringView text)
{
    // Plain ASCII without control characters, by far the usual name, is copied as it is.
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Any non-ASCII character, even one needing no escape, sends the whole text the general
        // way; nothing has been appended yet.
        if (in[i] >= 0x80 || NeedsEscape(in[i])) {
            out.append(TerminalText(text).toUtf8());
            return;
        }
    }
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* bytes = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(in[i]);
}

QString TerminalMessage(const QString& message)
{
    // The file errors' one line break stands before the system's description, which holds none.
    static const QRegularExpression fileError(QStringLiteral("^Error \\d+:"));
    // Only messages starting "Error", a number and a colon are split, at their last CR. Any other
    // CR is shown as "\r".
    const qsizetype lineBreak = fileError.match(message).hasMatch() ? message.lastIndexOf(u'\r') : -1;
    if (lineBreak < 0)
        return TerminalText(message);
    return TerminalText(QStringView(message).first(lineBreak)) + u'\n' +
           TerminalText(QStringView(message).sliced(lineBreak + 1));
}

} // namespace qrv
