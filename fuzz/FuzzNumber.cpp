// libFuzzer harness for the number reader and writer: the text and byte readers agree, the quick
// path for plain numbers gives exactly what strtod gives, written numbers read back to the
// written value, and the quick writing paths give the digits of the general one.
#include "FuzzSupport.h"

#include "util/NumberText.h"

#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

using namespace qrv;

double CStrtod(const std::string& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

// The general writing rule: %.14e's digits without trailing zeros, plain below 1e15 and from
// 1e-4 on, exponent form outside.
std::string GeneralText(double value)
{
    if (value == 0.0 || std::isnan(value))
        return "0";
    if (std::isinf(value) || std::fabs(value) > 1.79769313486231E+308)
        return value > 0 ? "1.79769313486231E+308" : "-1.79769313486231E+308";
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.14e", std::fabs(value));
    std::string digits;
    digits += scientific[0];
    const char* e = std::strchr(scientific, 'e');
    digits.append(static_cast<const char*>(scientific + 2), e);
    const int exponent = std::atoi(e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    if (exponent >= 15 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += tail;
    } else if (exponent < 0) {
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        const size_t whole = size_t(exponent) + 1;
        if (digits.size() <= whole)
            out += digits + std::string(whole - digits.size(), '0');
        else
            out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return out;
}

bool IsPlain(const char* data, size_t size)
{
    if (size == 0 || size > 17)
        return false;
    bool point = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '-' && i == 0)
            continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

void CheckWriting(double value)
{
    char buffer[kNumberTextCapacity];
    const qsizetype length = FormatNumberText(value, buffer);
    if (length <= 0 || length > kNumberTextCapacity)
        fuzz::Fail("written number length");
    const std::string written(buffer, size_t(length));
    const std::string general = GeneralText(value);
    if (written != general)
        fuzz::Fail("written number differs from the general rule",
                   QString::fromStdString(written + " / " + general));
    if (NumberToText(value).toStdString() != written)
        fuzz::Fail("NumberToText differs from FormatNumberText");
    // What was written reads back to a number that writes the same way.
    const double back = LeadingNumber(buffer, length);
    // Every number written loads again: the reader refuses one that overflows.
    if (!std::isfinite(back))
        fuzz::Fail("written number overflows on reading", QString::fromStdString(written));
    char again[kNumberTextCapacity];
    const qsizetype againLength = FormatNumberText(back, again);
    if (std::string(again, size_t(againLength)) != written)
        fuzz::Fail("written number does not read back", QString::fromStdString(written));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const double fromBytes = LeadingNumber(bytes, qsizetype(size));
    const double fromText = LeadingNumber(QString::fromLatin1(bytes, qsizetype(size)));
    if (!fuzz::SameNumber(fromBytes, fromText))
        fuzz::Fail("byte and text readers disagree");
    if (IsPlain(bytes, size)) {
        const std::string text(bytes, size);
        const bool anyDigit = text.find_first_of("0123456789") != std::string::npos;
        const double expected = anyDigit ? CStrtod(text) : 0.0;
        if (!fuzz::SameNumber(fromBytes, expected) || std::signbit(fromBytes) != std::signbit(expected))
            fuzz::Fail("plain number read differently from strtod", QString::fromStdString(text));
    }
    CheckWriting(fromBytes);
    if (const std::optional<std::int16_t> whole = ToInt16(fromBytes)) {
        if (std::fabs(double(*whole) - fromBytes) > 0.5)
            fuzz::Fail("ToInt16 off by more than a half");
    } else if (std::isfinite(fromBytes) && std::fabs(fromBytes) < 32767.5) {
        fuzz::Fail("ToInt16 refused a value that fits");
    }
    // The writer on any bit pattern, not only on values a text can spell.
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        CheckWriting(raw);
    }
    return 0;
}
