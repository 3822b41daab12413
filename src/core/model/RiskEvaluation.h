#pragma once

#include <QDate>

#include <vector>

namespace qrv {

class Risk;

// The computed values of every risk of a subtree, from one pass over it. Used where many values
// are needed at once (tree texts, lists, reports, the command-line tool); each result equals
// what the risk's own member computes on demand.
class RiskEvaluation {
public:
    struct Row {
        const Risk* risk;
        int depth;          // 0 for the evaluated top risk
        qsizetype parent;   // row of the parent, -1 for the top risk
        double value = 0;   // CalculateRisk
        double weighted = 0; // sum of the subrisks' value x weight, in order
        double weights = 0;  // sum of the subrisks' weights, in order
        double budget = 0;
        double actual = 0;
    };

    explicit RiskEvaluation(const Risk& top);

    // Every risk of the subtree in display order (pre-order).
    const std::vector<Row>& Rows() const { return rows_; }
    double ContributoryRiskAt(qsizetype row) const;
    int WeightPercentageAt(qsizetype row) const;
    bool IsOverdueAt(qsizetype row, QDate today) const;

    double RiskValue(const Risk& risk) const;
    double ContributoryRisk(const Risk& risk) const;
    int WeightPercentage(const Risk& risk) const;
    double Budget(const Risk& risk) const;
    double Actual(const Risk& risk) const;
    double AmountLeft(const Risk& risk) const { return Budget(risk) - Actual(risk); }
    bool IsOverdue(const Risk& risk, QDate today) const;

    // A walk over the rows that reads the risks' texts calls this at each row: the risks of the
    // rows a little further on, and their texts, come from memory meanwhile.
    void PrefetchRisksAhead(size_t row) const;

private:
    qsizetype Find(const Risk& risk) const; // -1 when the risk is not in the subtree

    std::vector<Row> rows_;
    mutable std::vector<qsizetype> slots_; // row + 1 by the risk's address, built on first lookup
};

// The weight percentage rule: a zero weight is 0%; siblings whose weights sum to 0 (possible
// only with negative weights from a file) give 0%.
int WeightShare(double weight, double siblingWeights);

} // namespace qrv
