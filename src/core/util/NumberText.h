#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace qrv {

// The numeric value at the start of a text: optional sign, digits, a "." decimal point and an
// optional exponent (E or D). Blanks anywhere inside are skipped; reading stops at the first
// character that cannot belong to the number. A text without a leading number gives 0. A value
// too large for a double gives an infinity, which callers treat as an overflow.
double LeadingNumber(QStringView text);
double LeadingNumber(const char* data, qsizetype size);

// Nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double value);

// RoundHalfEven into a 16-bit whole number; nothing when it does not fit.
std::optional<std::int16_t> ToInt16(double value);

// The program's plain decimal form of a number: at most 15 significant digits, "." as the
// decimal point, no trailing zeros, exponent form (1E+15, 1E-05) for very large or small values.
QString NumberToText(double value);
// The same written into `buffer` (at least kNumberTextCapacity bytes, no terminating zero);
// returns the number of bytes written.
constexpr qsizetype kNumberTextCapacity = 32;
qsizetype FormatNumberText(double value, char* buffer);

} // namespace qrv
