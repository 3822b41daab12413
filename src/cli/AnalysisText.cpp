#include "AnalysisText.h"

#include "JsonText.h"
#include "TerminalText.h"
#include "model/Risk.h"
#include "util/NumberText.h"

#include <array>

namespace qrv {

namespace {

QString Bool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString Whole(double value)
{
    return QString::number(qint64(value));
}

QString ManagerShown(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("(not set)") : TerminalText(name);
}

QString Plural(qsizetype count, const QString& word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString RankTable(const std::vector<ActionRow>& rows)
{
    constexpr size_t kColumns = 10;
    using Line = std::array<QString, kColumns>;
    // Numbers stand right, texts left; the full name comes last, so long names do not push the
    // other columns apart.
    const std::array<bool, kColumns> right = {true, true, true, true, false, false, false, true, true, false};
    std::vector<Line> lines;
    lines.reserve(rows.size() + 1);
    lines.push_back({QStringLiteral("Rank"), QStringLiteral("Points removed"), QStringLiteral("Value"),
                     QStringLiteral("Tolerable"), QStringLiteral("Primary manager"), QStringLiteral("Due date"),
                     QStringLiteral("Overdue"), QStringLiteral("Left to spend"),
                     QStringLiteral("Points per 1,000 left"), QStringLiteral("Risk")});
    for (const ActionRow& row : rows) {
        lines.push_back({QString::number(row.rank), Whole(row.pointsRemoved), Whole(row.value) + u'%',
                         QString::number(row.risk->TolerableRisk()) + u'%', ManagerShown(row.risk->Manager(1)),
                         row.risk->GetDueDate().isEmpty() ? QStringLiteral("-") : TerminalText(row.risk->GetDueDate()),
                         row.overdue ? QStringLiteral("yes") : QStringLiteral("no"), NumberToText(row.amountLeft),
                         row.pointsPer1000Left ? QString::number(*row.pointsPer1000Left, 'f', 2) : QStringLiteral("-"),
                         TerminalText(row.risk->FullName())});
    }
    std::array<qsizetype, kColumns> widths{};
    for (const Line& line : lines) {
        for (size_t c = 0; c < kColumns; ++c)
            widths[c] = std::max(widths[c], line[c].size());
    }
    QString text;
    for (const Line& line : lines) {
        for (size_t c = 0; c < kColumns; ++c) {
            if (c + 1 == kColumns) {
                text += line[c];
                break;
            }
            text += right[c] ? line[c].rightJustified(widths[c]) : line[c].leftJustified(widths[c]);
            text += QStringLiteral("  ");
        }
        text += u'\n';
    }
    return text;
}

QString RankJson(const std::vector<ActionRow>& rows)
{
    QString text = QStringLiteral("[");
    for (const ActionRow& row : rows) {
        if (text.size() > 1)
            text += u',';
        const Risk& risk = *row.risk;
        text += QStringLiteral("\n{\"Risk\":") + JsonString(risk.FullName());
        text += QStringLiteral(",\"PointsRemoved\":") + Whole(row.pointsRemoved);
        text += QStringLiteral(",\"Value\":") + Whole(row.value);
        text += QStringLiteral(",\"TolerableRisk\":") + QString::number(risk.TolerableRisk());
        text += QStringLiteral(",\"Manager1\":") + JsonString(risk.Manager(1));
        text += QStringLiteral(",\"DueDate\":") + JsonString(risk.GetDueDate());
        text += QStringLiteral(",\"Overdue\":") + Bool(row.overdue);
        text += QStringLiteral(",\"AmountLeft\":") + NumberToText(row.amountLeft);
        text += QStringLiteral(",\"PointsPer1000Left\":") +
                (row.pointsPer1000Left ? NumberToText(*row.pointsPer1000Left) : QStringLiteral("null"));
        text += QStringLiteral(",\"IsLeaf\":") + Bool(row.isLeaf) + u'}';
    }
    text += QStringLiteral("\n]\n");
    return text;
}

QString FindingsText(const std::vector<Finding>& findings)
{
    QString text;
    qsizetype problems = 0;
    for (const Finding& finding : findings) {
        const FindingLevel level = finding.Level();
        problems += level == FindingLevel::Problem;
        text += LevelName(level).leftJustified(9) + KindName(finding.kind).leftJustified(19) +
                TerminalText(finding.risk->FullName()) + QStringLiteral(": ") + TerminalText(finding.text) + u'\n';
    }
    if (findings.empty())
        text += QStringLiteral("No findings\n");
    else
        text += Plural(problems, QStringLiteral("problem")) + QStringLiteral(", ") +
                Plural(qsizetype(findings.size()) - problems, QStringLiteral("warning")) + u'\n';
    return text;
}

QString FindingsJson(const std::vector<Finding>& findings)
{
    QString text = QStringLiteral("[");
    for (const Finding& finding : findings) {
        if (text.size() > 1)
            text += u',';
        text += QStringLiteral("\n{\"Level\":") + JsonString(LevelName(finding.Level()));
        text += QStringLiteral(",\"Kind\":") + JsonString(KindName(finding.kind));
        text += QStringLiteral(",\"Risk\":") + JsonString(finding.risk->FullName());
        text += QStringLiteral(",\"Text\":") + JsonString(finding.text) + u'}';
    }
    text += QStringLiteral("\n]\n");
    return text;
}

} // namespace qrv
