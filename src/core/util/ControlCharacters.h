#pragma once

#include <QString>

namespace qrv {

// C0 and C1 controls and DEL: a terminal obeys them (CSI and OSC sequences start with ESC or
// with U+009B and U+009D), so text from a file never reaches one raw.
constexpr bool IsControlCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Bidirectional embeddings, overrides and isolates: they reorder what is shown after them, so a
// name could turn the text that follows it around and an address could read as another.
constexpr bool IsBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// "\u202e" for a bidirectional control: the character made visible, as the tool writes it.
QString BidiControlEscape(char16_t c);

// A name shown before other text (", Risk 100%"): when it holds a bidirectional control, it is
// wrapped in an isolate (U+2068 ... U+2069) that also closes what the name left open, so nothing
// inside can reorder what follows. Any other name is returned as it is.
QString IsolatedName(const QString& name);

// The text with each bidirectional control written as "\u202e": an address that shows as what
// it is ("https:\u202eevil", not "https:live").
QString ShowBidiControls(const QString& text);

} // namespace qrv
