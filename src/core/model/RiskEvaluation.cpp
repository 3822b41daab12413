#include "RiskEvaluation.h"

#include "Risk.h"

#include <algorithm>
#include <cmath>

namespace qrv {

int WeightShare(double weight, double siblingWeights)
{
    if (weight == 0 || siblingWeights == 0)
        return 0;
    return int(std::clamp(std::floor(weight / siblingWeights * 100), -2147483648.0, 2147483647.0));
}

RiskEvaluation::RiskEvaluation(const Risk& top)
{
    struct Frame {
        qsizetype row;
        size_t next;
    };
    std::vector<Frame> stack;
    rows_.push_back({&top, 0, -1});
    stack.push_back({0, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Risk& risk = *rows_[size_t(frame.row)].risk;
        if (frame.next < risk.Subrisks().size()) {
            const Risk* child = risk.Subrisks()[frame.next++].get();
            const qsizetype parent = frame.row;
            rows_.push_back({child, rows_[size_t(parent)].depth + 1, parent});
            stack.push_back({qsizetype(rows_.size()) - 1, 0});
            continue;
        }
        Row& row = rows_[size_t(frame.row)];
        if (risk.HasSubrisks()) {
            row.value = CombineRiskValue(row.weighted, row.weights);
        } else {
            row.value = risk.Is100PerCentRisk() ? 100.0 : 0.0;
            row.budget = risk.BudgetValue;
            row.actual = risk.ActualValue;
        }
        stack.pop_back();
        if (row.parent >= 0) {
            Row& parent = rows_[size_t(row.parent)];
            parent.weighted += row.value * risk.Weight();
            parent.weights += risk.Weight();
            parent.budget += row.budget;
            parent.actual += row.actual;
        }
    }
}

qsizetype RiskEvaluation::Find(const Risk& risk) const
{
    if (positions_.empty()) {
        positions_.reserve(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i)
            positions_.emplace(rows_[i].risk, qsizetype(i));
    }
    const auto it = positions_.find(&risk);
    return it == positions_.end() ? -1 : it->second;
}

double RiskEvaluation::ContributoryRiskAt(qsizetype row) const
{
    const Row& entry = rows_[size_t(row)];
    if (entry.parent < 0)
        return entry.risk->CalculateContributoryRisk();
    const double sum = rows_[size_t(entry.parent)].weighted;
    if (sum == 0)
        return 0;
    return std::floor(entry.value * entry.risk->Weight() / sum * 100);
}

int RiskEvaluation::WeightPercentageAt(qsizetype row) const
{
    const Row& entry = rows_[size_t(row)];
    if (entry.parent < 0)
        return entry.risk->WeightPercentage();
    return WeightShare(entry.risk->Weight(), rows_[size_t(entry.parent)].weights);
}

bool RiskEvaluation::IsOverdueAt(qsizetype row, QDate today) const
{
    return IsOverdueFor(*rows_[size_t(row)].risk, rows_[size_t(row)].value, today);
}

double RiskEvaluation::RiskValue(const Risk& risk) const
{
    const qsizetype row = Find(risk);
    return row < 0 ? risk.CalculateRisk() : rows_[size_t(row)].value;
}

double RiskEvaluation::ContributoryRisk(const Risk& risk) const
{
    const qsizetype row = Find(risk);
    return row < 0 ? risk.CalculateContributoryRisk() : ContributoryRiskAt(row);
}

int RiskEvaluation::WeightPercentage(const Risk& risk) const
{
    const qsizetype row = Find(risk);
    return row < 0 ? risk.WeightPercentage() : WeightPercentageAt(row);
}

double RiskEvaluation::Budget(const Risk& risk) const
{
    const qsizetype row = Find(risk);
    return row < 0 ? risk.CalculateBudget() : rows_[size_t(row)].budget;
}

double RiskEvaluation::Actual(const Risk& risk) const
{
    const qsizetype row = Find(risk);
    return row < 0 ? risk.CalculateActual() : rows_[size_t(row)].actual;
}

bool RiskEvaluation::IsOverdue(const Risk& risk, QDate today) const
{
    return IsOverdueFor(risk, RiskValue(risk), today);
}

} // namespace qrv
