/*
 * Sets the Report flag of each risk in a subtree, either by depth alone or by depth plus manager
 * filters and a test of the risk's value. MarkReportRisks picks between the two paths from the
 * criteria. Both walk the subtree pre-order and work out each risk's level as the start level plus
 * its distance below the start risk. The criteria path builds one RiskEvaluation before the walk
 * and reads its rows in step with the walk, so every risk is evaluated once.
 */
#include "ReportSelection.h"

#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "util/Dates.h"
#include "util/NumberText.h"

namespace qrv {

namespace {

bool WithinDepth(int depth, int level)
{
    // A depth of -1 sets no limit. For example, a depth of 1 with level 0 at the start risk keeps
    // levels 0 and 1 and clears level 2.
    return depth == -1 || depth >= level;
}

bool ManagerMatches(const Risk& risk, int index, const QString& filter)
{
    if (filter.isEmpty())
        return true;
    // The "(not set)" entry matches risks whose manager is the empty text. Any other filter must
    // match the manager exactly.
    const QString wanted = filter == NotSetManager ? QString() : filter;
    return risk.Manager(index) == wanted;
}

} // namespace

void MarkRisksInScope(Risk& risk, int depth, int level)
{
    WalkPreOrder(risk, [&](Risk& each, int below) { each.Report = WithinDepth(depth, level + below); });
}

void MarkRisksByCriteria(Risk& risk, int depth, int level, const QString& manager1, const QString& manager2,
                         int comparison, int percent, const QString& comparisonDate, QDate today)
{
    const RiskEvaluation evaluation(risk);
    const auto& rows = evaluation.Rows();
    QDate dueBy;
    const bool hasDueBy = ParseDate(comparisonDate, dueBy);
    size_t row = 0;
    // The walk visits the risks in the evaluation's order (pre-order), so the rows line up.
    WalkPreOrder(risk, [&](Risk& each, int below) {
        // The row index moves on before any early return, so the rows stay lined up with the walk
        // even for risks that depth or the manager filters clear.
        const RiskEvaluation::Row& values = rows[row++];
        each.Report = WithinDepth(depth, level + below);
        if (!each.Report)
            return;
        if (!ManagerMatches(each, 1, manager1) || !ManagerMatches(each, 2, manager2)) {
            each.Report = false;
            return;
        }
        // The tolerance, due-by and percent tests use the rounded value, while the overdue test
        // gets the unrounded one.
        const double v = RoundHalfEven(values.value);
        const double t = each.TolerableRisk();
        bool kept = true;
        switch (comparison) {
        case CompareOverdue:
            kept = IsOverdueFor(each, values.value, today);
            break;
        case CompareWithinTolerance:
            kept = v <= t;
            break;
        case CompareAboveTolerance:
            kept = v > t;
            break;
        case CompareActiveDueBy: {
            QDate due;
            // A missing or unreadable comparison date or due date drops the risk.
            kept = v > t && hasDueBy && !each.GetDueDate().isEmpty() && ParseDate(each.GetDueDate(), due) &&
                   due <= dueBy;
            break;
        }
        case CompareGreater:
            kept = v > percent;
            break;
        case CompareGreaterOrEqual:
            kept = v >= percent;
            break;
        case CompareLess:
            kept = v < percent;
            break;
        case CompareLessOrEqual:
            kept = v <= percent;
            break;
        // CompareNone and any index outside the list leave the risk kept.
        default:
            break;
        }
        each.Report = kept;
    });
}

void MarkReportRisks(Risk& risk, const ReportCriteria& criteria, QDate today)
{
    if (criteria.ByCriteria) {
        MarkRisksByCriteria(risk, criteria.Depth, 0, criteria.Manager1, criteria.Manager2, criteria.Comparison,
                            criteria.Percent, criteria.ComparisonDate, today);
    } else {
        MarkRisksInScope(risk, criteria.Depth, 0);
    }
}

} // namespace qrv
