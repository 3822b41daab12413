#pragma once

#include <QString>
#include <QStringMatcher>

#include "util/LinearSearch.h"

#include <vector>

namespace qrv {

class Risk;

// Where a risk's text was found (a set of these bits).
enum FindField : unsigned {
    FoundInName = 1u << 0,
    FoundInNature = 1u << 1, // the definition
    FoundInRiskManagementNotes = 1u << 2,
    FoundInBudgetText = 1u << 3,
    FoundInActualText = 1u << 4,
    FoundInReferences = 1u << 5,
};

struct FindOptions {
    bool matchCase = false;
    bool searchTexts = false; // the definition, notes, budget and actual texts and references too
};

// Finds risks whose name (and, when asked, texts) contain a text. Without matchCase, capitals are
// compared by Unicode case folding, as QString::contains with Qt::CaseInsensitive does. Every
// search is one walk over the tree in display order (the order of the tree on screen), so finding
// the next match costs at most one look at each risk.
class RiskFinder {
public:
    RiskFinder(const QString& text, FindOptions options);

    bool Matches(const Risk& risk) const;
    // Every field of the risk that holds the text (0 when none does).
    unsigned MatchedFields(const Risk& risk) const;

    // Every matching risk of the tree below `top` (itself included), in display order.
    std::vector<const Risk*> FindAll(const Risk& top) const;

    struct Hit {
        Risk* risk = nullptr; // none when nothing matches
        bool wrapped = false; // the search went past the end (or the start) of the tree
    };
    // The next matching risk after `from` in display order (forwards) or the one before it
    // (backwards), going round the tree's end; `from` itself is a match only when it is the
    // single one (then `wrapped`), or when `includeFrom` lets a search begin at it. A `from` of
    // none starts at the top (forwards) or the last risk (backwards).
    Hit FindNext(Risk& top, const Risk* from, bool forwards, bool includeFrom = false) const;

    const QString& Text() const { return text_; }

private:
    bool Contains(const QString& text) const;

    QString text_;
    // A short text is looked for with QStringMatcher (fast, and at most its length times the
    // text's), a long one in linear time.
    QStringMatcher matcher_;
    LinearMatcher linear_;
    bool useLinear_ = false;
    bool searchTexts_;
};

} // namespace qrv
