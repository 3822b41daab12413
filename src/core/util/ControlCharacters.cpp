#include "ControlCharacters.h"

#include <algorithm>

namespace qrv {

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

bool HoldsBidiControl(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return IsBidiControl(c.unicode()); });
}

} // namespace

QString BidiControlEscape(char16_t c)
{
    return QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
}

QString IsolatedName(const QString& name)
{
    if (!HoldsBidiControl(name))
        return name;
    // A closing isolate mark the name holds without its opening one would end our isolate early:
    // it is left out. An isolate the name opened and never closed would take our closing mark for
    // its own: each gets one first. A closing isolate mark also ends every embedding and override
    // opened inside its isolate.
    QString isolated;
    isolated.reserve(name.size() + 4);
    isolated += QChar(kFirstStrongIsolate);
    int open = 0;
    for (const QChar c : name) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) {
            ++open;
        } else if (c.unicode() == kPopDirectionalIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        isolated += c;
    }
    isolated += QString(open + 1, QChar(kPopDirectionalIsolate));
    return isolated;
}

QString ShowBidiControls(const QString& text)
{
    if (!HoldsBidiControl(text))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (IsBidiControl(c.unicode()))
            shown += BidiControlEscape(c.unicode());
        else
            shown += c;
    }
    return shown;
}

} // namespace qrv
