/*
 * Finds a pattern in texts by Knuth-Morris-Pratt: the constructor stores the pattern, case-folded
 * unit by unit when capitals do not count, together with its failure table, and IsIn folds each
 * text unit the same way and walks that table, so the text is read once, front to back, without
 * going back.
 */
#include "LinearSearch.h"

namespace qrv {

namespace {

// The case-folded code unit at `i`; a surrogate pair is folded as the one character it makes.
char16_t FoldedAt(const QChar* text, qsizetype i, qsizetype size)
{
    const char16_t c = text[i].unicode();
    // A surrogate pair is folded as one code point, and each half returns its own half of the
    // folded result.
    if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate())
        return QChar::highSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1].unicode())));
    if (QChar::isLowSurrogate(c) && i > 0 && text[i - 1].isHighSurrogate())
        return QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(text[i - 1].unicode(), c)));
    return QChar::toCaseFolded(c);
}

} // namespace

LinearMatcher::LinearMatcher(const QString& pattern, bool matchCase) : matchCase_(matchCase)
{
    const qsizetype size = pattern.size();
    pattern_.resize(size_t(size));
    for (qsizetype i = 0; i < size; ++i)
        pattern_[size_t(i)] = matchCase ? pattern[i].unicode() : FoldedAt(pattern.constData(), i, size);
    failure_.assign(size_t(size), 0);
    // border is the length of the longest proper border of the prefix ending before i; for "abab"
    // the table comes out 0, 0, 1, 2.
    for (qsizetype i = 1, border = 0; i < size; ++i) {
        while (border > 0 && pattern_[size_t(i)] != pattern_[size_t(border)])
            border = failure_[size_t(border - 1)];
        if (pattern_[size_t(i)] == pattern_[size_t(border)])
            ++border;
        failure_[size_t(i)] = border;
    }
}

bool LinearMatcher::IsIn(QStringView text) const
{
    const qsizetype length = qsizetype(pattern_.size());
    if (length == 0)
        return true;
    if (text.size() < length)
        return false;
    const QChar* data = text.data();
    qsizetype matched = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = matchCase_ ? data[i].unicode() : FoldedAt(data, i, text.size());
        // On a mismatch the match falls back to the longest border of what is already matched,
        // while the text index stays where it is.
        while (matched > 0 && c != pattern_[size_t(matched)])
            matched = failure_[size_t(matched - 1)];
        if (c == pattern_[size_t(matched)] && ++matched == length)
            return true;
    }
    return false;
}

} // namespace qrv
