#pragma once

#include "util/Clock.h"

// A clock at the stroke of midnight before 1 January 2000: its date is read just before
// midnight and its time just after, as happens when the two are read apart. Only one reading
// of both gives a stamp that belongs together (31/12/1999 23:59:59).
class MidnightClock final : public qrv::Clock {
public:
    QDate Today() const override { return QDate(1999, 12, 31); }
    QTime Now() const override { return QTime(0, 0, 0); }
    QDateTime DateAndTime() const override { return QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)); }
};
