#include "NumberText.h"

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

QString NumberToText(double value)
{
    if (value == 0.0 || std::isnan(value))
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("1.79769313486232E+308") : QStringLiteral("-1.79769313486232E+308");

    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // buffer: [-]d.dddddddddddddde[+-]xx
    std::string text(buffer);
    const bool negative = text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const auto ePos = text.find('e');
    int exponent = std::atoi(text.c_str() + ePos + 1);
    std::string mantissa = text.substr(0, 1) + text.substr(2, ePos - 2); // 15 digits
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -4) {
        out += mantissa.substr(0, 1);
        if (mantissa.size() > 1)
            out += "." + mantissa.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    } else if (exponent < 0) {
        out += "0." + std::string(size_t(-exponent - 1), '0') + mantissa;
    } else {
        const size_t intDigits = size_t(exponent) + 1;
        if (mantissa.size() <= intDigits) {
            out += mantissa + std::string(intDigits - mantissa.size(), '0');
        } else {
            out += mantissa.substr(0, intDigits) + "." + mantissa.substr(intDigits);
        }
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace qrv
