/*
 * Small text helpers: boolean text both ways, numbers through NumberToText, line flattening, and
 * tests on the first or only character that answer false for empty text.
 */
#include "TextRoutines.h"

#include "NumberText.h"

namespace qrv {

bool TextToBoolean(QStringView text)
{
    // Only "TRUE" in any letter case gives true; "1", "yes" and empty text give false.
    return text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
}

QString ValueToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString ValueToText(double value)
{
    return NumberToText(value);
}

QString FlattenLines(QStringView text)
{
    QString result;
    result.reserve(text.size());
    // A carriage return becomes a space and each line feed is dropped, so "a\r\nb" becomes "a b".
    for (QChar c : text) {
        if (c == u'\r')
            result += u' ';
        else if (c != u'\n')
            result += c;
    }
    return result;
}

bool IsDigit(QStringView text)
{
    return !text.isEmpty() && text[0] >= u'0' && text[0] <= u'9';
}

bool IsAlphanumeric(QStringView text)
{
    if (text.isEmpty())
        return false;
    const char16_t c = text[0].unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsBlankChar(QStringView text)
{
    // Only a text of exactly one character counts; IsBlankText below takes any length.
    return text.size() == 1 && (text[0] == u' ' || text[0] == u'\t');
}

bool IsBlankText(QStringView text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

double MinValue(double a, double b)
{
    return a < b ? a : b;
}

} // namespace qrv
