#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace qrv {

// Reads a date typed as day/month/year (four-digit years only, or eight digits ddmmyyyy).
// Returns false and leaves `date` untouched when the text is not a valid date.
bool ParseDate(QStringView text, QDate& date);
QString FormatDate(QDate date); // dd/mm/yyyy
// True when the text is a valid date exactly as FormatDate writes it.
bool IsFormattedDate(QStringView text);
QString FormatTime(QTime time); // hh:nn:ss, 24-hour
QDate MakeDate(int day, int month, int year);

// Whole days from today to the date (negative when it has passed), limited to -10000..10000.
int DaysUntil(QDate date, QDate today);
int DaysSince(QDate date, QDate today);
bool DateHasPassed(QDate date, QDate today);

} // namespace qrv
