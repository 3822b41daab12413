/*
 * Reads, writes and compares dates in day/month/year form. ParseDate accepts loose input: eight
 * bare digits, or three slash-separated parts each read by its leading number. It range-checks the
 * parts before asking QDate. IsFormattedDate accepts only the exact ten-character form that
 * FormatDate writes. The day differences are clamped to -10000..10000.
 */
#include "Dates.h"

#include "NumberText.h"

#include <cmath>

namespace qrv {

bool ParseDate(QStringView input, QDate& date)
{
    QString text = input.toString();
    if (text.size() == 8) {
        bool allDigits = true;
        for (QChar c : text)
            allDigits = allDigits && c >= u'0' && c <= u'9';
        // The eight digits are split 2/2/4 into day, month and year, then parsed like typed
        // slashes.
        if (allDigits)
            text = text.left(2) + u'/' + text.mid(2, 2) + u'/' + text.mid(4, 4);
    }
    const qsizetype first = text.indexOf(u'/');
    if (first < 0)
        return false;
    const QStringView dayPart = QStringView(text).left(first);
    const QStringView rest = QStringView(text).mid(first + 1);
    const qsizetype second = rest.indexOf(u'/');
    if (second < 0)
        return false;
    const double day = LeadingNumber(dayPart);
    const double month = LeadingNumber(rest.left(second));
    const double year = LeadingNumber(rest.mid(second + 1));
    // The test is negated, so a NaN part fails as well, since every comparison with NaN is false.
    if (!(day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 1000 && year <= 3000))
        return false;
    // The floor drops fractions (3.7 becomes 3). It runs after the range check, so the int
    // conversion cannot overflow.
    const int d = int(std::floor(day));
    const int m = int(std::floor(month));
    const int y = int(std::floor(year));
    // This rejects days the range check lets through, such as day 31 of a 30-day month or 29
    // February in a non-leap year.
    if (!QDate::isValid(y, m, d))
        return false;
    date = MakeDate(d, m, y);
    return true;
}

QString FormatDate(QDate date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

bool IsFormattedDate(QStringView text)
{
    if (text.size() != 10 || text[2] != u'/' || text[5] != u'/')
        return false;
    int values[3] = {0, 0, 0};
    const int starts[3] = {0, 3, 6};
    const int lengths[3] = {2, 2, 4};
    for (int part = 0; part < 3; ++part) {
        for (int i = starts[part]; i < starts[part] + lengths[part]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            values[part] = values[part] * 10 + (c - u'0');
        }
    }
    // The year range matches ParseDate's, so every text accepted here also parses.
    return values[2] >= 1000 && values[2] <= 3000 && QDate::isValid(values[2], values[1], values[0]);
}

QString FormatTime(QTime time)
{
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

QDate MakeDate(int day, int month, int year)
{
    return QDate(year, month, day);
}

namespace {
int LimitedDays(qint64 days)
{
    // The clamp keeps the int conversion in range; dates further away than 10000 days count as
    // exactly 10000.
    if (days > 10000)
        return 10000;
    if (days < -10000)
        return -10000;
    return int(days);
}
} // namespace

int DaysUntil(QDate date, QDate today)
{
    return LimitedDays(today.daysTo(date));
}

int DaysSince(QDate date, QDate today)
{
    return LimitedDays(date.daysTo(today));
}

bool DateHasPassed(QDate date, QDate today)
{
    // Only strictly positive counts pass, so a date equal to today has not passed.
    return DaysSince(date, today) > 0;
}

} // namespace qrv
