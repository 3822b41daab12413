/*
 * Draws a risk's value and tolerable level as two line series against a date axis and a fixed
 * percentage axis. Each SetPoints call discards the previous series and axes and builds them
 * again. A one-sentence summary of the value points becomes the chart's accessible description.
 */
#include "HistoryChart.h"

#include "util/Dates.h"

#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

namespace qrv {

HistoryChart::HistoryChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("chartHistory"));
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::Box);
    QChart* chart = this->chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    chart->legend()->setFont(font);
    setAccessibleName(QStringLiteral("Value over the versions"));
}

// Counts only points that carry a value. First and last follow the order given, not the dates.
// Example: values 70, none and 55 give "Value from 70% ... to 55% ..., 2 versions".
QString HistoryChart::Describe(const std::vector<HistoryPoint>& points)
{
    const HistoryPoint* first = nullptr;
    const HistoryPoint* last = nullptr;
    int count = 0;
    for (const HistoryPoint& point : points) {
        if (!point.value)
            continue;
        if (!first)
            first = &point;
        last = &point;
        ++count;
    }
    if (count == 0)
        return QStringLiteral("The risk is in none of the versions");
    const QString versions = count == 1 ? QStringLiteral("1 version") : QStringLiteral("%1 versions").arg(count);
    if (count == 1)
        return QStringLiteral("Value %1% on %2, ").arg(*first->value).arg(FormatDate(first->when.date())) + versions;
    return QStringLiteral("Value from %1% on %2 to %3% on %4, ")
               .arg(*first->value)
               .arg(FormatDate(first->when.date()))
               .arg(*last->value)
               .arg(FormatDate(last->when.date())) +
           versions;
}

void HistoryChart::SetPoints(const std::vector<HistoryPoint>& points)
{
    QChart* chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis); // handed back to us
        delete axis;
    }

    auto* value = new QLineSeries();
    value->setName(QStringLiteral("Value"));
    auto* tolerable = new QLineSeries();
    tolerable->setName(QStringLiteral("Tolerable"));
    // The date range spans every point, including versions without a value or tolerable level.
    qint64 earliest = 0;
    qint64 latest = 0;
    bool any = false;
    for (const HistoryPoint& point : points) {
        const qint64 x = point.when.toMSecsSinceEpoch();
        if (point.value)
            value->append(double(x), *point.value);
        if (point.tolerable)
            tolerable->append(double(x), *point.tolerable);
        // The any flag lets the first point set both ends before min and max are taken.
        earliest = any ? std::min(earliest, x) : x;
        latest = any ? std::max(latest, x) : x;
        any = true;
    }
    for (QLineSeries* series : {value, tolerable}) {
        series->setPointsVisible(true);
        chart->addSeries(series);
    }
    QPen pen = tolerable->pen();
    pen.setStyle(Qt::DashLine);
    tolerable->setPen(pen);

    auto* dates = new QDateTimeAxis();
    dates->setFormat(QStringLiteral("dd/MM/yyyy"));
    // A day either side, so the first and last points are not drawn on the frame.
    const qint64 margin = std::max<qint64>((latest - earliest) / 20, 86400000);
    dates->setRange(QDateTime::fromMSecsSinceEpoch(earliest - margin), QDateTime::fromMSecsSinceEpoch(latest + margin));
    // One tick per point, but never fewer than 2 or more than 6.
    dates->setTickCount(std::clamp(int(points.size()), 2, 6));
    auto* percent = new QValueAxis();
    // A little room above 100% and below 0%, so the points there are drawn whole; the labels
    // stay at 0, 20, ... 100%.
    percent->setRange(-3, 103);
    percent->setTickType(QValueAxis::TicksDynamic);
    percent->setTickAnchor(0);
    percent->setTickInterval(20);
    percent->setLabelFormat(QStringLiteral("%d%%"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    dates->setLabelsFont(font);
    percent->setLabelsFont(font);
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(percent, Qt::AlignLeft);
    // The axes must be added to the chart before a series can attach to them.
    for (QLineSeries* series : {value, tolerable}) {
        series->attachAxis(dates);
        series->attachAxis(percent);
    }
    setAccessibleDescription(Describe(points));
}

} // namespace qrv
