#include "RiskMapLayout.h"

#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace qrv {

QString MapStatusText(MapStatus status)
{
    switch (status) {
    case MapStatus::AboveTolerableOverdue:
        return QStringLiteral("Above tolerable and overdue");
    case MapStatus::AboveTolerable:
        return QStringLiteral("Above tolerable");
    case MapStatus::WithinTolerable:
        return QStringLiteral("Within tolerable");
    case MapStatus::Eliminated:
        break;
    }
    return QStringLiteral("Eliminated");
}

QString MapStatusFill(MapStatus status)
{
    static const char* const fills[] = {"#b3261e", "#f0a04b", "#8cc084", "#c8c8c8"};
    return QString::fromLatin1(fills[int(status)]);
}

QString MapStatusHeaderFill(MapStatus status)
{
    static const char* const fills[] = {"#7f1a15", "#9a5712", "#3d7337", "#6e6e6e"};
    return QString::fromLatin1(fills[int(status)]);
}

QString MapStatusInk(MapStatus status)
{
    // Dark fills take white labels; light ones black.
    return status == MapStatus::AboveTolerableOverdue ? QStringLiteral("#ffffff") : QStringLiteral("#000000");
}

namespace {

MapStatus StatusOf(const Risk& risk, double value, QDate today)
{
    // As the details panel's status picture decides it; a value of 0 counts as eliminated.
    if (value <= 0)
        return MapStatus::Eliminated;
    if (risk.TolerableRisk() >= value)
        return MapStatus::WithinTolerable;
    return IsOverdueFor(risk, value, today) ? MapStatus::AboveTolerableOverdue : MapStatus::AboveTolerable;
}

struct Piece {
    qsizetype row; // evaluation row
    double weight; // contribution: value x weight
    double area = 0;
    QRectF rect;
};

// The worst aspect ratio of a strip holding pieces of total area `sum`, largest `largest` and
// smallest `smallest`, laid along a side of length `side`.
double Worst(double sum, double largest, double smallest, double side)
{
    const double side2 = side * side;
    const double sum2 = sum * sum;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

// Bruls' squarified layout of pieces sorted largest first, filling `rect` exactly.
void Squarify(std::vector<Piece>& pieces, QRectF rect)
{
    size_t start = 0;
    while (start < pieces.size()) {
        const bool wide = rect.width() >= rect.height();
        const double side = wide ? rect.height() : rect.width();
        if (side <= 0)
            break;
        // Grow the strip while its worst aspect ratio does not get worse.
        double sum = pieces[start].area;
        size_t end = start + 1;
        double worst = Worst(sum, pieces[start].area, pieces[start].area, side);
        while (end < pieces.size()) {
            const double next = Worst(sum + pieces[end].area, pieces[start].area, pieces[end].area, side);
            if (next > worst)
                break;
            worst = next;
            sum += pieces[end].area;
            ++end;
        }
        if (end == pieces.size())
            sum = wide ? rect.width() * rect.height() : rect.height() * rect.width(); // the rest, exactly
        const double thickness = std::min(sum / side, wide ? rect.width() : rect.height());
        double along = 0;
        for (size_t i = start; i < end; ++i) {
            double length = side * pieces[i].area / sum;
            if (i + 1 == end)
                length = side - along; // no gap from rounding at the strip's end
            pieces[i].rect = wide ? QRectF(rect.left(), rect.top() + along, thickness, length)
                                  : QRectF(rect.left() + along, rect.top(), length, thickness);
            along += length;
        }
        rect = wide ? rect.adjusted(thickness, 0, 0, 0) : rect.adjusted(0, thickness, 0, 0);
        start = end;
    }
}

} // namespace

std::vector<RiskMapCell> LayOutRiskMap(const Risk& top, const RiskMapOptions& options)
{
    const RiskEvaluation evaluation(top);
    const auto& rows = evaluation.Rows();

    // The subrisks of each row, as consecutive runs of one list (rows come in display order).
    std::vector<qsizetype> firstChild(rows.size() + 1, 0);
    for (const auto& row : rows) {
        if (row.parent >= 0)
            ++firstChild[size_t(row.parent) + 1];
    }
    for (size_t i = 1; i < firstChild.size(); ++i)
        firstChild[i] += firstChild[i - 1];
    std::vector<qsizetype> children(rows.empty() ? 0 : rows.size() - 1);
    {
        std::vector<qsizetype> filled(firstChild.begin(), firstChild.end() - 1);
        for (size_t i = 1; i < rows.size(); ++i)
            children[size_t(filled[size_t(rows[i].parent)]++)] = qsizetype(i);
    }

    std::vector<RiskMapCell> cells;
    if (rows.empty() || options.area.width() < 1 || options.area.height() < 1)
        return cells;
    const auto makeCell = [&](qsizetype row, QRectF rect, qsizetype parent, int depth, double fraction,
                              double share) {
        const RiskEvaluation::Row& entry = rows[size_t(row)];
        RiskMapCell cell;
        cell.risk = entry.risk;
        cell.rect = rect;
        cell.parent = parent;
        cell.depth = depth;
        cell.value = entry.value;
        cell.fraction = fraction;
        cell.share = share;
        cell.status = StatusOf(*entry.risk, entry.value, options.today);
        cell.hasSubrisks = entry.risk->HasSubrisks();
        cells.push_back(cell);
    };
    makeCell(0, options.area, -1, 0, 1, 1);

    // Depth first, so every parent's cell comes before its subrisks' cells and their subtrees.
    struct Pending {
        qsizetype row;
        qsizetype cell;
    };
    std::vector<Pending> pending{{0, 0}};
    std::vector<Piece> pieces;
    std::vector<Pending> made;
    while (!pending.empty()) {
        const Pending job = pending.back();
        pending.pop_back();
        RiskMapCell& cell = cells[size_t(job.cell)];
        const QRectF rect = cell.rect;
        if (!cell.hasSubrisks || cell.depth >= options.levels || cell.value <= 0)
            continue;
        if (rect.width() < std::max(options.minimumBranch, 2 * options.frame + 1) ||
            rect.height() < std::max(options.minimumBranch, options.headerHeight + options.frame + 1))
            continue;
        const QRectF inside = rect.adjusted(options.frame, options.headerHeight, -options.frame, -options.frame);

        pieces.clear();
        double total = 0;
        for (qsizetype i = firstChild[size_t(job.row)]; i < firstChild[size_t(job.row) + 1]; ++i) {
            const qsizetype child = children[size_t(i)];
            const double weight = rows[size_t(child)].value * rows[size_t(child)].risk->Weight();
            if (weight > 0) { // a subrisk that contributes nothing (or less, by a negative weight) gets no area
                pieces.push_back({child, weight, 0, QRectF()});
                total += weight;
            }
        }
        if (pieces.empty() || total <= 0)
            continue;
        cell.branchShown = true;
        const double parentShare = cell.share;
        const int depth = cell.depth + 1;
        const double insideArea = inside.width() * inside.height();
        for (Piece& piece : pieces)
            piece.area = piece.weight / total * insideArea;
        std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.area > b.area; });
        Squarify(pieces, inside);
        made.clear();
        for (const Piece& piece : pieces) {
            if (piece.rect.width() * piece.rect.height() < 1)
                continue; // smaller than a pixel: not drawn, nor anything inside it
            const double fraction = piece.weight / total;
            makeCell(piece.row, piece.rect, job.cell, depth, fraction, parentShare * fraction);
            made.push_back({piece.row, qsizetype(cells.size()) - 1});
        }
        // Pushed in reverse, so each subrisk's subtree follows it, in order.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            pending.push_back(*it);
    }
    return cells;
}

qsizetype RiskMapCellAt(const std::vector<RiskMapCell>& cells, QPointF point)
{
    // Cells come parents first: the last that holds the point is the deepest.
    for (qsizetype i = qsizetype(cells.size()) - 1; i >= 0; --i) {
        if (cells[size_t(i)].rect.contains(point))
            return i;
    }
    return -1;
}

QString MapShareText(double share)
{
    const double percent = share * 100;
    if (percent > 0 && percent < 0.05)
        return QStringLiteral("<0.1%");
    return QString::number(percent, 'f', 1) + u'%';
}

namespace {

// A name of a deeply nested risk keeps its start and end: tooltips and files stay in proportion
// to the map, not to the depth of the tree.
QString ElideMiddle(const QString& text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    return text.left(most / 2) + QStringLiteral(" \u2026 ") + text.right(most / 2);
}

} // namespace

QString RiskMapDescription(const Risk& risk, const RiskMapCell& cell, const QString& topName)
{
    QString text = ElideMiddle(risk.FullName(), 2000) + QStringLiteral(", Risk ") + NumberToText(cell.value) + u'%';
    if (cell.parent >= 0)
        text += QStringLiteral("\n%1 of %2").arg(MapShareText(cell.share), ElideMiddle(topName, 200));
    text += QStringLiteral("\nTolerable %1%").arg(risk.TolerableRisk());
    text += u'\n' + MapStatusText(cell.status);
    for (int i : {1, 2}) {
        if (!risk.Manager(i).isEmpty())
            text += (i == 1 ? QStringLiteral("\nPrimary manager: ") : QStringLiteral("\nSecondary manager: ")) +
                    ElideMiddle(risk.Manager(i), 200);
    }
    if (!risk.GetDueDate().isEmpty())
        text += QStringLiteral("\nDue ") + risk.GetDueDate();
    return text;
}

} // namespace qrv
