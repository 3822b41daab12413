#pragma once

#include <QDate>

#include <optional>
#include <vector>

namespace qrv {

class Risk;
class RiskEvaluation;

// How much the top risk's value falls when one risk's value becomes 0, for every risk of the
// evaluated tree (indexed like its rows; the evaluation's top is the top risk). Exact under the
// whole-percent floors of every level.
std::vector<double> PointsRemovedByRow(const RiskEvaluation& evaluation);

struct ActionRow {
    const Risk* risk = nullptr;
    qsizetype row = 0; // the risk's row in the evaluation: its place in display order
    int rank = 0;      // from 1
    double pointsRemoved = 0;
    double value = 0;
    double amountLeft = 0;
    std::optional<double> pointsPer1000Left; // none when nothing is left to spend
    bool isLeaf = true;
    bool overdue = false;
};

struct ActionOptions {
    const Risk* within = nullptr; // rank only this risk and its subtree; none for the whole tree
    bool branches = false;        // rank risks with subrisks too (the top risk never, as a branch)
    QDate today;
};

// Every risk whose value is above 0, most points removed first; equal points keep display order.
std::vector<ActionRow> RankActions(const RiskEvaluation& evaluation, const ActionOptions& options);

} // namespace qrv
