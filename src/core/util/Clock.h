#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace qrv {

// Every "today" and "now" of the program comes from a Clock, so tests and the command-line
// tool can stand on any day.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate Today() const = 0;
    virtual QTime Now() const = 0;
    // Date and time from one reading, for a stamp that must not straddle midnight.
    virtual QDateTime DateAndTime() const = 0;
};

class SystemClock final : public Clock {
public:
    QDate Today() const override { return QDate::currentDate(); }
    QTime Now() const override { return QTime::currentTime(); }
    QDateTime DateAndTime() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock {
public:
    FixedClock(QDate today, QTime now = QTime(12, 0, 0)) : today_(today), now_(now) {}
    QDate Today() const override { return today_; }
    QTime Now() const override { return now_; }
    QDateTime DateAndTime() const override { return QDateTime(today_, now_); }
    void SetToday(QDate today) { today_ = today; }
    void SetNow(QTime now) { now_ = now; }

private:
    QDate today_;
    QTime now_;
};

} // namespace qrv
