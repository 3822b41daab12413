#include "RiskEvaluation.h"

#include "Risk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qrv {

int WeightShare(double weight, double siblingWeights)
{
    if (weight == 0 || siblingWeights == 0)
        return 0;
    return int(std::clamp(std::floor(weight / siblingWeights * 100), -2147483648.0, 2147483647.0));
}

RiskEvaluation::RiskEvaluation(const Risk& top)
{
    // Each risk is read once, when its row is made: a parent's running sums and what completing
    // it needs (its subrisks, its weight) are kept on the stack, which stays in the cache, until
    // its row is completed; the rows lie side by side. A large tree lies scattered over the heap;
    // going back to a risk or a row after its subtree would fetch it from memory a second time.
    struct Frame {
        qsizetype row;
        const std::unique_ptr<Risk>* next; // the subrisk whose row comes next
        const std::unique_ptr<Risk>* end;
        int depth;
        std::int16_t weight;
        double weighted = 0; // sum of the subrisks' value x weight, in order
        double weights = 0;  // sum of the subrisks' weights, in order
        double budget = 0;
        double actual = 0;
    };
    std::vector<Frame> stack;
    // The whole tree of the open profile has a known size: one allocation for its rows.
    if (!top.Parent() && top.Index())
        rows_.reserve(size_t(top.Index()->Count()));
    // A subrisk's totals go to its parent, the frame below it.
    const auto addToParent = [&stack](const Row& row, std::int16_t weight) {
        Frame& parent = stack.back();
        parent.weighted += row.value * weight;
        parent.weights += weight;
        parent.budget += row.budget;
        parent.actual += row.actual;
    };
    auto enter = [this, &stack, &addToParent](const Risk& risk, int depth, qsizetype parent) {
        Row row{&risk, depth, parent};
        const auto& subrisks = risk.Subrisks();
        if (subrisks.empty()) {
            row.value = risk.Is100PerCentRisk() ? 100.0 : 0.0;
            row.budget = risk.BudgetValue;
            row.actual = risk.ActualValue;
            rows_.push_back(row);
            if (!stack.empty())
                addToParent(row, risk.Weight());
            return;
        }
        PrefetchSubrisks(risk);
        rows_.push_back(row);
        stack.push_back({qsizetype(rows_.size()) - 1, subrisks.data(), subrisks.data() + subrisks.size(), depth,
                         risk.Weight()});
    };
    enter(top, 0, -1);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next != frame.end) {
            const Risk& child = **frame.next++;
            if (frame.next != frame.end)
                PrefetchSubriskList(**frame.next);
            enter(child, frame.depth + 1, frame.row);
            continue;
        }
        const Frame done = frame;
        stack.pop_back();
        Row& row = rows_[size_t(done.row)];
        row.weighted = done.weighted;
        row.weights = done.weights;
        row.value = CombineRiskValue(done.weighted, done.weights);
        row.budget = done.budget;
        row.actual = done.actual;
        if (!stack.empty())
            addToParent(row, done.weight);
    }
}

namespace {

size_t SlotOf(const Risk* risk, size_t mask)
{
    // A multiplicative mix of the address spreads risks over the table.
    const auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(risk));
    return size_t((bits * 0x9E3779B97F4A7C15ULL) >> 24) & mask;
}

} // namespace

qsizetype RiskEvaluation::Find(const Risk& risk) const
{
    // The top risk is asked for most often (the whole tree's value): no table for it.
    if (!rows_.empty() && rows_.front().risk == &risk)
        return 0;
    if (slots_.empty()) {
        // One open-addressing table in a single allocation: a slot holds row + 1, 0 when free.
        size_t size = 16;
        while (size < rows_.size() * 2)
            size *= 2;
        slots_.assign(size, 0);
        const size_t mask = size - 1;
        for (size_t i = 0; i < rows_.size(); ++i) {
            size_t slot = SlotOf(rows_[i].risk, mask);
            while (slots_[slot] != 0)
                slot = (slot + 1) & mask;
            slots_[slot] = qsizetype(i) + 1;
        }
    }
    const size_t mask = slots_.size() - 1;
    for (size_t slot = SlotOf(&risk, mask); slots_[slot] != 0; slot = (slot + 1) & mask) {
        const qsizetype row = slots_[slot] - 1;
        if (rows_[size_t(row)].risk == &risk)
            return row;
    }
    return -1;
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

void RiskEvaluation::PrefetchRisksAhead(size_t row) const
{
    // A risk's own fields first, then (when they have arrived) where its texts lie.
    if (row + 16 < rows_.size())
        __builtin_prefetch(rows_[row + 16].risk);
    if (row + 8 < rows_.size())
        rows_[row + 8].risk->PrefetchDetails();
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
