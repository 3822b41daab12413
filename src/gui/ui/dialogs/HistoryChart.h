#pragma once

#include <QChartView>
#include <QDateTime>

#include <optional>
#include <vector>

namespace qrv {

// One point of a risk's history: the date of a version and the risk's value and tolerable
// level in it (none where the risk does not exist).
struct HistoryPoint {
    QDateTime when;
    std::optional<int> value;
    std::optional<int> tolerable;
};

// The line chart of a risk's value and tolerable level over the versions of its profile: dates
// along, 0-100% up, each version's point marked, oldest on the left.
class HistoryChart : public QChartView {
    Q_OBJECT
public:
    explicit HistoryChart(QWidget* parent);

    // Draws the points (oldest first) and describes them for a screen reader.
    void SetPoints(const std::vector<HistoryPoint>& points);
    // "Value from 70% on 01/03/1999 to 55% on 01/06/1999, 4 versions".
    static QString Describe(const std::vector<HistoryPoint>& points);
};

} // namespace qrv
