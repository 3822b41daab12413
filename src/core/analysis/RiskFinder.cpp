#include "RiskFinder.h"

#include "model/Risk.h"

namespace qrv {

namespace {

// Pre-order without recursion; `visit` returns false to stop the walk.
template <typename RiskType, typename Visit>
void WalkUntil(RiskType& top, Visit visit)
{
    std::vector<RiskType*> pending{&top};
    while (!pending.empty()) {
        RiskType* risk = pending.back();
        pending.pop_back();
        if (!visit(*risk))
            return;
        const auto& children = risk->Subrisks();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(it->get());
        if (!pending.empty())
            pending.back()->PrefetchDetails(); // the next risk's texts, while this one's are read
    }
}

} // namespace

RiskFinder::RiskFinder(const QString& text, FindOptions options)
    : text_(text), matcher_(text, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
      searchTexts_(options.searchTexts)
{
    constexpr qsizetype kLongText = 32;
    useLinear_ = text.size() > kLongText;
    if (useLinear_)
        linear_ = LinearMatcher(text, options.matchCase);
}

bool RiskFinder::Contains(const QString& text) const
{
    // The matcher's tables are built once per search, not once per text.
    if (text.size() < text_.size())
        return false;
    return useLinear_ ? linear_.IsIn(text) : matcher_.indexIn(text) >= 0;
}

bool RiskFinder::Matches(const Risk& risk) const
{
    if (Contains(risk.Name()))
        return true;
    if (!searchTexts_)
        return false;
    if (Contains(risk.Nature()) || Contains(risk.RiskManagementNotes()) || Contains(risk.BudgetText()) ||
        Contains(risk.ActualText()))
        return true;
    for (const Reference& reference : risk.References()) {
        if (Contains(reference.Name))
            return true;
    }
    return false;
}

unsigned RiskFinder::MatchedFields(const Risk& risk) const
{
    unsigned fields = Contains(risk.Name()) ? FoundInName : 0u;
    if (!searchTexts_)
        return fields;
    if (Contains(risk.Nature()))
        fields |= FoundInNature;
    if (Contains(risk.RiskManagementNotes()))
        fields |= FoundInRiskManagementNotes;
    if (Contains(risk.BudgetText()))
        fields |= FoundInBudgetText;
    if (Contains(risk.ActualText()))
        fields |= FoundInActualText;
    for (const Reference& reference : risk.References()) {
        if (Contains(reference.Name)) {
            fields |= FoundInReferences;
            break;
        }
    }
    return fields;
}

std::vector<const Risk*> RiskFinder::FindAll(const Risk& top) const
{
    std::vector<const Risk*> found;
    WalkUntil(top, [&](const Risk& risk) {
        if (Matches(risk))
            found.push_back(&risk);
        return true;
    });
    return found;
}

RiskFinder::Hit RiskFinder::FindNext(Risk& top, const Risk* from, bool forwards, bool includeFrom) const
{
    bool passed = from == nullptr; // the walk has reached `from`
    bool fromMatches = false;
    Risk* beforeFrom = nullptr; // forwards: the first match before `from`; backwards: the last
    Risk* afterFrom = nullptr;  // forwards: the first match after `from`; backwards: the last
    WalkUntil(top, [&](Risk& risk) {
        if (&risk == from) {
            passed = true;
            fromMatches = Matches(risk);
            if (fromMatches && includeFrom)
                return false;
            // Backwards, the last match before `from` is the answer; the rest of the tree is
            // walked only when there is none, for the match to go round to.
            return forwards || !beforeFrom;
        }
        if (!passed) {
            if ((!forwards || !beforeFrom) && Matches(risk))
                beforeFrom = &risk;
            return true;
        }
        if (Matches(risk)) {
            afterFrom = &risk;
            return !forwards; // forwards, the first match after `from` is the answer
        }
        return true;
    });
    if (fromMatches && includeFrom)
        return {const_cast<Risk*>(from), false};
    if (forwards) {
        if (afterFrom)
            return {afterFrom, false};
        if (beforeFrom)
            return {beforeFrom, from != nullptr};
    } else {
        if (beforeFrom)
            return {beforeFrom, false};
        if (afterFrom)
            return {afterFrom, from != nullptr};
    }
    if (fromMatches)
        return {const_cast<Risk*>(from), true};
    return {};
}

} // namespace qrv
