#pragma once

#include <QDate>
#include <QRectF>
#include <QString>

#include <vector>

namespace qrv {

class Risk;

// What a risk's rectangle on the map says by its colour: the status picture's meaning, with
// eliminated (a value of 0) apart.
enum class MapStatus { AboveTolerableOverdue = 0, AboveTolerable = 1, WithinTolerable = 2, Eliminated = 3 };
constexpr int MapStatusCount = 4;

// The legend's words and the colours, "#rrggbb", shared by the window and the SVG file.
QString MapStatusText(MapStatus status);
QString MapStatusFill(MapStatus status);
QString MapStatusHeaderFill(MapStatus status); // a branch's header strip, a shade darker
QString MapStatusInk(MapStatus status);        // labels on that fill

struct RiskMapOptions {
    QRectF area{0, 0, 1200, 800};
    int levels = 4;            // levels of subrisks drawn below the map's top risk
    double headerHeight = 16;  // a branch's strip holding its name
    double frame = 2;          // the border around a branch's subrisks
    double minimumBranch = 24; // a branch smaller than this (either side) keeps its subrisks inside
    QDate today;
};

struct RiskMapCell {
    const Risk* risk = nullptr; // valid while the tree is unchanged
    QRectF rect;
    qsizetype parent = -1;  // index of the parent's cell, -1 for the map's top
    int depth = 0;          // 0 for the map's top
    double value = 0;       // CalculateRisk
    double fraction = 1;    // share of the parent's weighted risk (contributory risk before rounding down)
    double share = 1;       // share of the map top's value: the fractions multiplied down the path
    MapStatus status = MapStatus::WithinTolerable;
    bool branchShown = false; // its subrisks are drawn inside, below a header strip
    bool hasSubrisks = false;
};

// A treemap of a risk's subtree: each risk's rectangle is divided among its subrisks in
// proportion to their contribution to its value (value x weight); subrisks that contribute
// nothing get no area. Squarified (Bruls, Huizing, van Wijk): rectangles close to squares, the
// larger first, equal ones in display order. Rectangles smaller than a pixel are left out with
// their subtrees. Values come from one evaluation pass: no risk's subtree is walked twice.
// Cells come parents first, in drawing order.
std::vector<RiskMapCell> LayOutRiskMap(const Risk& top, const RiskMapOptions& options);

// The cell deepest under the point, or -1.
qsizetype RiskMapCellAt(const std::vector<RiskMapCell>& cells, QPointF point);

// A share of the map's top as a percentage with one decimal ("8.3%"; "<0.1%" for less).
QString MapShareText(double share);
// "Full name, Risk 50%" and then one line each for the share, tolerable, status, managers and due
// date: the tooltip of the window and the title of the SVG file.
QString RiskMapDescription(const Risk& risk, const RiskMapCell& cell, const QString& topName);

} // namespace qrv
