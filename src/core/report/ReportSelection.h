#pragma once

#include <QDate>
#include <QString>

namespace qrv {

class Risk;

// The entries of the Report window's comparison list, by index.
enum ReportComparison {
    CompareNone = 0,
    CompareOverdue = 1,
    CompareWithinTolerance = 2,
    CompareAboveTolerance = 3,
    CompareActiveDueBy = 4,
    CompareGreater = 5,
    CompareGreaterOrEqual = 6,
    CompareLess = 7,
    CompareLessOrEqual = 8,
    ComparisonCount = 9
};

// The manager filter entry that stands for "no manager".
inline const QString NotSetManager = QStringLiteral("(not set)");

// What a report selects below (and including) its risk.
struct ReportCriteria {
    int Depth = -1;       // -1 every level, 0 the risk only, n levels below it
    bool ByCriteria = false; // "Select risks which match the following criteria..."
    QString Manager1;     // empty: no filter; "(not set)": risks without that manager
    QString Manager2;
    int Comparison = CompareNone;
    int Percent = 0;           // comparisons 5..8
    QString ComparisonDate;    // comparison 4, dd/mm/yyyy
};

// Sets the Report flag of every risk of the subtree: set within `depth` levels (counting from
// `level` at `risk`), cleared below.
void MarkRisksInScope(Risk& risk, int depth, int level);

// As MarkRisksInScope, and a risk within the depth is kept only when it matches the manager
// filters (exactly, capitals included) and the comparison of its risk value. `today` decides
// which risks are overdue. One evaluation pass serves the whole subtree.
void MarkRisksByCriteria(Risk& risk, int depth, int level, const QString& manager1, const QString& manager2,
                         int comparison, int percent, const QString& comparisonDate, QDate today);

// The Report window's selection step for `criteria`.
void MarkReportRisks(Risk& risk, const ReportCriteria& criteria, QDate today);

} // namespace qrv
