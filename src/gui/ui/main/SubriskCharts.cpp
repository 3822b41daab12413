#include "SubriskCharts.h"

#include "util/Twips.h"
#include "util/Accessibility.h"
#include "util/ControlBuilders.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCursor>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>

namespace qrv {

namespace {

constexpr int kLegendWidth = 2000; // twips, the least the legend gets

// The theme's colours repeat after five; subrisks need one colour each, the same in every chart.
QColor SubriskColour(qsizetype position)
{
    const int hue = int((position * 137) % 360); // the golden angle keeps neighbours apart
    const int value = position % 2 == 0 ? 225 : 185;
    return QColor::fromHsv(hue, 170, value);
}

} // namespace

QString ChartText(const QString& text)
{
    // The tag makes a legend's tooltip for a label cut short take the text as HTML too, so it
    // shows the name as written rather than its entities.
    return QStringLiteral("<span>") + text.toHtmlEscaped() + QStringLiteral("</span>");
}

QList<qreal> PieValues(const QList<qreal>& values)
{
    QList<qreal> shares;
    shares.reserve(values.size());
    double sum = 0;
    for (const qreal value : values) {
        shares.append(std::max<qreal>(value, 0));
        sum += shares.back();
    }
    if (sum == 0)
        shares.fill(1);
    return shares;
}

SubriskChart::SubriskChart(Kind kind, const QString& objectName, const QString& frameName, QWidget* page)
    : QChartView(page), kind_(kind)
{
    // The frame lies beneath the chart and draws only its border.
    frame_ = new QLabel(page);
    MarkAsDecoration(frame_);
    frame_->setObjectName(frameName);
    frame_->setFrameShape(QFrame::Box);
    frame_->setAutoFillBackground(false);
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);

    setObjectName(objectName);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    QChart* chart = this->chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->layout()->setContentsMargins(0, 0, 0, 0); // the frame label already sets the chart apart
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignLeft);
    chart->legend()->setShowToolTips(true); // a label cut short shows whole under the mouse
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    chart->legend()->setFont(font);
}

void SubriskChart::SetTable(ChartTable table)
{
    table_ = std::move(table);
    stale_ = true;
    // A chart is a picture: a screen reader reads its legend instead, each entry with its figure.
    setAccessibleDescription(table_.seriesName + QStringLiteral(": ") + table_.labels.join(QStringLiteral(", ")));
    if (isVisible())
        Build();
}

void SubriskChart::SetShown(bool visible)
{
    frame_->setVisible(visible);
    setVisible(visible);
}

void SubriskChart::Place(int left, int top, int LW, int LH)
{
    PlaceTwips(frame_, left, top, std::max(LW, 0), std::max(LH, 0));
    PlaceTwips(this, left + 80, top + 80, std::max(LW - 160, 0), std::max(LH - 160, 0));
}

void SubriskChart::SetUpLegend()
{
    // The legend takes a fixed column on the left, wider in a wide chart so that long names fit.
    const int least = Px(kLegendWidth);
    const int width = std::min(std::max(least, int(this->width() * 0.45)), int(this->width() * 0.6));
    QLegend* legend = chart()->legend();
    legend->setMinimumWidth(width);
    legend->setMaximumWidth(width);
}

void SubriskChart::showEvent(QShowEvent* event)
{
    QChartView::showEvent(event);
    if (stale_)
        Build();
}

void SubriskChart::ShowLabelTip(const QString& label)
{
    // The legend cannot hold every label of a long list: the slice or bar under the mouse names itself.
    if (label.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), PlainToolTip(label), this);
}

void SubriskChart::Build()
{
    stale_ = false;
    QChart* chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    if (table_.labels.isEmpty())
        return;

    if (kind_ == Kind::Pie) {
        auto* series = new QPieSeries;
        series->setName(table_.seriesName);
        series->setPieSize(0.85);
        for (qsizetype i = 0; i < table_.labels.size(); ++i) {
            QPieSlice* slice = series->append(ChartText(table_.labels[i]), table_.values[i]);
            slice->setBrush(SubriskColour(i));
            connect(slice, &QPieSlice::hovered, this,
                    [this, i](bool state) { ShowLabelTip(state ? table_.labels.value(i) : QString()); });
        }
        chart->addSeries(series);
        return;
    }

    // One bar per subrisk in a single group named after the displayed risk: the legend then
    // lists every label, however many subrisks there are.
    auto* series = new QBarSeries;
    series->setName(table_.seriesName);
    for (qsizetype i = 0; i < table_.labels.size(); ++i) {
        auto* bar = new QBarSet(ChartText(table_.labels[i]));
        bar->append(table_.values[i]);
        bar->setColor(SubriskColour(i));
        bar->setBorderColor(SubriskColour(i).darker(130));
        connect(bar, &QBarSet::hovered, this,
                [this, i](bool status, int) { ShowLabelTip(status ? table_.labels.value(i) : QString()); });
        series->append(bar);
    }
    series->setBarWidth(0.9);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(table_.seriesName.isEmpty() ? QStringLiteral(" ") : ChartText(table_.seriesName));
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setTickCount(6);
    percent->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(percent, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(percent);
}

} // namespace qrv
