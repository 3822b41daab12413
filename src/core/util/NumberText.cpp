#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace qrv {

namespace {

bool IsSkippedBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

template <typename CharAt>
double ReadLeadingNumber(qsizetype size, CharAt at)
{
    std::string digits; // normalised text handed to strtod
    digits.reserve(40);
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < size && IsSkippedBlank(at(i)))
            ++i;
    };
    skipBlanks();
    if (i < size && (at(i) == u'+' || at(i) == u'-')) {
        if (at(i) == u'-')
            digits += '-';
        ++i;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    for (;; ++i) {
        skipBlanks();
        if (i >= size)
            break;
        const char16_t c = at(i);
        if (c >= u'0' && c <= u'9') {
            digits += char(c);
            anyDigit = true;
        } else if (c == u'.' && !seenPoint) {
            digits += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (i < size && (at(i) == u'e' || at(i) == u'E' || at(i) == u'd' || at(i) == u'D')) {
        std::string exponent = "e";
        qsizetype j = i + 1;
        auto skipExpBlanks = [&] {
            while (j < size && IsSkippedBlank(at(j)))
                ++j;
        };
        skipExpBlanks();
        if (j < size && (at(j) == u'+' || at(j) == u'-')) {
            exponent += char(at(j));
            ++j;
        }
        bool expDigit = false;
        int significant = 0;
        for (;; ++j) {
            skipExpBlanks();
            if (j >= size || at(j) < u'0' || at(j) > u'9')
                break;
            expDigit = true;
            if (significant == 0 && at(j) == u'0')
                continue;
            // Beyond six digits the value over- or underflows anyway.
            if (++significant <= 6)
                exponent += char(at(j));
            else
                exponent.replace(exponent.size() - 6, 6, "999999");
        }
        if (expDigit)
            digits += exponent;
    }
    // The application object adopts the user's locale, whose decimal point may be a comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(digits.c_str(), nullptr, cLocale);
}

} // namespace

// Plain whole numbers and decimals such as "-25" or "1234.5", as files hold them, are read
// without building a normalised copy; anything else takes the general path.
template <typename CharAt>
bool ReadPlainNumber(qsizetype size, CharAt at, double& result)
{
    if (size == 0 || size > 17)
        return false;
    const bool negative = at(0) == u'-';
    std::int64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool afterPoint = false;
    for (qsizetype i = negative ? 1 : 0; i < size; ++i) {
        const char16_t c = at(i);
        if (c >= u'0' && c <= u'9') {
            mantissa = mantissa * 10 + (c - u'0');
            ++digits;
            decimals += afterPoint ? 1 : 0;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else {
            return false;
        }
    }
    // Up to 15 digits the whole number is exact, and so is a power of ten up to 1e16: one
    // division is then correctly rounded, as strtod would give.
    if (digits == 0 || digits > 15)
        return false;
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    const double value = decimals == 0 ? double(mantissa) : double(mantissa) / kPowers[decimals];
    result = negative ? -value : value;
    return true;
}

double LeadingNumber(QStringView text)
{
    auto at = [&](qsizetype i) { return text[i].unicode(); };
    double value;
    if (ReadPlainNumber(text.size(), at, value))
        return value;
    return ReadLeadingNumber(text.size(), at);
}

double LeadingNumber(const char* data, qsizetype size)
{
    auto at = [&](qsizetype i) { return char16_t(static_cast<unsigned char>(data[i])); };
    double value;
    if (ReadPlainNumber(size, at, value))
        return value;
    return ReadLeadingNumber(size, at);
}

double RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
    return std::nearbyint(value);
}

std::optional<std::int16_t> ToInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = RoundHalfEven(value);
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

qsizetype FormatNumberText(double value, char* buffer)
{
    char* out = buffer;
    auto put = [&out](const char* text) {
        while (*text)
            *out++ = *text++;
    };
    if (value == 0.0 || std::isnan(value)) {
        put("0");
        return out - buffer;
    }
    // 15 digits of a number near the largest double round up past it, and such a file would not
    // load again: those are written rounded toward zero to the largest 15-digit value that fits.
    constexpr double kLargestWritten = 1.79769313486231E+308;
    if (std::isinf(value) || std::fabs(value) > kLargestWritten) {
        put(value > 0 ? "1.79769313486231E+308" : "-1.79769313486231E+308");
        return out - buffer;
    }
    if (value < 0)
        *out++ = '-';
    const double magnitude = std::fabs(value);
    // Whole numbers below 10^15 have at most 15 digits: they are written as they are.
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        out = std::to_chars(out, out + 20, std::int64_t(magnitude)).ptr;
        return out - buffer;
    }
    // A decimal with up to four places (money, as files hold it) is a whole multiple of a power of
    // ten: when that multiple comes out exact and below 10^15, it has the digits %.14e would
    // round to (the product is within half a unit in the last place of them).
    if (magnitude >= 1e-4) {
        static constexpr double kScales[] = {10.0, 100.0, 1000.0, 10000.0};
        for (int places = 1; places <= 4; ++places) {
            const double scaled = magnitude * kScales[places - 1];
            if (scaled >= 1e15)
                break;
            if (scaled != std::floor(scaled))
                continue;
            char digits[20];
            const int count = int(std::to_chars(digits, digits + sizeof digits, std::int64_t(scaled)).ptr - digits);
            int shown = places; // decimals left after dropping trailing zeros
            while (shown > 0 && digits[count - places + shown - 1] == '0')
                --shown;
            if (count > places) {
                out = std::copy(digits, digits + count - places, out);
            } else {
                *out++ = '0';
            }
            if (shown > 0) {
                *out++ = '.';
                for (int i = count - places; i < count - places + shown; ++i)
                    *out++ = i < 0 ? '0' : digits[i];
            }
            return out - buffer;
        }
    }
    // d.dddddddddddddde[+-]xx, exactly as printf's %.14e (to_chars avoids the locale and is faster).
    char scientific[40];
    const char* end = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                    std::chars_format::scientific, 14)
                          .ptr;
    const char* ePos = std::find<const char*>(scientific, end, 'e');
    int exponent = 0;
    std::from_chars(ePos + 1 + (ePos[1] == '+' ? 1 : 0), end, exponent);
    char mantissa[16]; // 15 digits
    int digits = 0;
    mantissa[digits++] = scientific[0];
    for (const char* p = scientific + 2; p < ePos; ++p)
        mantissa[digits++] = *p;
    while (digits > 1 && mantissa[digits - 1] == '0')
        --digits;

    if (exponent >= 15 || exponent < -4) {
        *out++ = mantissa[0];
        if (digits > 1) {
            *out++ = '.';
            out = std::copy(mantissa + 1, mantissa + digits, out);
        }
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        const int shown = std::abs(exponent);
        if (shown < 10)
            *out++ = '0';
        out = std::to_chars(out, out + 4, shown).ptr;
    } else if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        out = std::copy(mantissa, mantissa + digits, out);
    } else {
        const int intDigits = exponent + 1;
        if (digits <= intDigits) {
            out = std::copy(mantissa, mantissa + digits, out);
            out = std::fill_n(out, intDigits - digits, '0');
        } else {
            out = std::copy(mantissa, mantissa + intDigits, out);
            *out++ = '.';
            out = std::copy(mantissa + intDigits, mantissa + digits, out);
        }
    }
    return out - buffer;
}

QString NumberToText(double value)
{
    char buffer[kNumberTextCapacity];
    return QString::fromLatin1(buffer, FormatNumberText(value, buffer));
}

} // namespace qrv
