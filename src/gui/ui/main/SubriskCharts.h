#pragma once

#include <QChartView>
#include <QList>
#include <QStringList>

class QLabel;

namespace qrv {

// What one chart shows: one data series named after the displayed risk, one label and one value
// per subrisk in display order.
struct ChartTable {
    QString seriesName;
    QStringList labels;
    QList<qreal> values;
};

// A legend or axis label as HTML that shows the text as written: the chart takes every label
// as rich text.
QString ChartText(const QString& text);

// A pie may not be drawn from nothing: negative shares count as none, and when nothing is left
// every slice gets the same size, so the labels stay readable.
QList<qreal> PieValues(const QList<qreal>& values);

// One chart of the analysis tabs with the bordered label that frames it. The series is built
// only when the chart is on screen, so a display costs nothing for the tabs nobody looks at.
class SubriskChart : public QChartView {
    Q_OBJECT
public:
    enum class Kind { Pie, Bars };

    SubriskChart(Kind kind, const QString& objectName, const QString& frameName, QWidget* page);

    QLabel* Frame() const { return frame_; }
    const ChartTable& Table() const { return table_; }
    void SetTable(ChartTable table);
    // Shows or hides the chart together with its frame.
    void SetShown(bool visible);
    // The frame at (left, top) LW x LH twips, the chart 80 twips inside it.
    void Place(int left, int top, int LW, int LH);
    // Legend font and its share of the chart's width.
    void SetUpLegend();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void ShowLabelTip(const QString& label);

    Kind kind_;
    QLabel* frame_ = nullptr;
    ChartTable table_;
    bool stale_ = false;
};

} // namespace qrv
