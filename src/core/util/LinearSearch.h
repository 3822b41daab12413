#pragma once

#include <QString>

#include <vector>

namespace qrv {

// Finds a text in others in time proportional to their lengths, whatever the texts hold
// (Knuth-Morris-Pratt). QStringMatcher is faster on ordinary text but can take the product of
// both lengths (a long search text of repeated letters against a long name); it is the right
// choice for short search texts only. Without `matchCase`, capitals are compared by Unicode
// case folding, as QString::contains with Qt::CaseInsensitive does.
class LinearMatcher {
public:
    LinearMatcher() = default;
    LinearMatcher(const QString& pattern, bool matchCase);

    // True when `text` holds the pattern (an empty pattern is in every text).
    bool IsIn(QStringView text) const;

private:
    std::vector<char16_t> pattern_; // folded when capitals do not count
    std::vector<qsizetype> failure_; // the longest proper border of each prefix
    bool matchCase_ = true;
};

} // namespace qrv
