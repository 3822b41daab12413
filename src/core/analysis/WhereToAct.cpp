#include "WhereToAct.h"

#include "model/Risk.h"
#include "model/RiskEvaluation.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qrv {

namespace {

// A risk value is a whole number 0..100, so how the top risk responds to any value of one risk
// fits in a table of 101 entries.
constexpr int kValues = 101;
using Response = std::array<std::uint8_t, kValues>;

} // namespace

std::vector<double> PointsRemovedByRow(const RiskEvaluation& evaluation)
{
    const auto& rows = evaluation.Rows();
    std::vector<double> points(rows.size(), 0.0);
    if (rows.empty())
        return points;
    const double topValue = rows.front().value;
    points.front() = topValue;

    // response[table[i]][x] = the top risk's value when risk i's value is x, every other stored
    // value unchanged. Each table follows from the parent's in one step, because only the
    // parent's weighted sum changes. The sums hold whole numbers far below 2^53, so taking one
    // term out and putting another in gives exactly the sum an evaluation in order would give.
    // Tables are needed only for risks with subrisks; rows come parents first.
    std::vector<Response> response;
    std::vector<std::int32_t> table(rows.size(), -1);
    Response identity{};
    for (int x = 0; x < kValues; ++x)
        identity[size_t(x)] = std::uint8_t(x);

    for (size_t i = 0; i < rows.size(); ++i) {
        const RiskEvaluation::Row& row = rows[i];
        const bool hasSubrisks = row.risk->HasSubrisks();
        if (row.parent < 0) {
            if (hasSubrisks) {
                table[i] = std::int32_t(response.size());
                response.push_back(identity);
            }
            continue;
        }
        const RiskEvaluation::Row& parent = rows[size_t(row.parent)];
        const Response& above = response[size_t(table[size_t(row.parent)])];
        const double weight = row.risk->Weight();
        const double others = parent.weighted - row.value * weight;
        const auto topWith = [&](int x) {
            return above[size_t(CombineRiskValue(others + x * weight, parent.weights))];
        };
        if (row.value > 0)
            points[i] = topValue - topWith(0);
        if (hasSubrisks) {
            Response own;
            for (int x = 0; x < kValues; ++x)
                own[size_t(x)] = topWith(x);
            table[i] = std::int32_t(response.size());
            response.push_back(own);
        }
    }
    return points;
}

std::vector<ActionRow> RankActions(const RiskEvaluation& evaluation, const ActionOptions& options)
{
    const auto& rows = evaluation.Rows();
    const std::vector<double> points = PointsRemovedByRow(evaluation);

    // Rows of one subtree are consecutive in display order: from the chosen risk to the first row
    // that is not deeper than it.
    size_t first = 0;
    size_t end = rows.size();
    if (options.within) {
        first = rows.size();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].risk == options.within) {
                first = i;
                break;
            }
        }
        end = first + (first < rows.size() ? 1 : 0);
        while (end < rows.size() && rows[end].depth > rows[first].depth)
            ++end;
    }

    std::vector<ActionRow> ranked;
    for (size_t i = first; i < end; ++i) {
        evaluation.PrefetchRisksAhead(i);
        const RiskEvaluation::Row& row = rows[i];
        const bool isLeaf = !row.risk->HasSubrisks();
        if (row.value <= 0)
            continue;
        // Treating the whole profile is not an action; a lone top risk still is one.
        if (!isLeaf && (!options.branches || row.parent < 0))
            continue;
        ActionRow action;
        action.risk = row.risk;
        action.row = qsizetype(i);
        action.pointsRemoved = points[i];
        action.value = row.value;
        action.amountLeft = row.budget - row.actual;
        if (action.amountLeft > 0)
            action.pointsPer1000Left = action.pointsRemoved / action.amountLeft * 1000;
        action.isLeaf = isLeaf;
        action.overdue = evaluation.IsOverdueAt(qsizetype(i), options.today);
        ranked.push_back(action);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const ActionRow& a, const ActionRow& b) { return a.pointsRemoved > b.pointsRemoved; });
    for (size_t i = 0; i < ranked.size(); ++i)
        ranked[i].rank = int(i) + 1;
    return ranked;
}

} // namespace qrv
