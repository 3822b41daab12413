/*
 * Turns ranked action rows and health-check findings into command-line output, as aligned plain
 * text or as JSON arrays, and hands it to an OutputSink one piece at a time rather than building
 * it whole. The rank table takes two passes over the rows: one makes cells only to measure column
 * widths, the other makes them again and writes each line. FindingsWriter keeps counts across
 * calls, so its constructor comes first (in JSON it opens the array), then Add once per finding,
 * then Finish once to close the array or write the tally. Texts from the profile pass through
 * TerminalText for plain output and JsonString for JSON.
 */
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

// The qint64 cast truncates toward zero: 12.9 shows as "12" and -0.5 as "0".
QString Whole(double value)
{
    return QString::number(qint64(value));
}

QString ManagerShown(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("(not set)") : TerminalText(name);
}

// Adds "s" for every count but 1, so 0 gives "0 warnings" and 1 gives "1 problem".
QString Plural(qsizetype count, const QString& word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

namespace {

constexpr size_t kColumns = 10;
using Line = std::array<QString, kColumns>;

// Every cell of a row but the full name, which is made only when the line is written.
Line RankCells(const ActionRow& row)
{
    // The tenth cell stays empty because the write lambda puts the full name there itself;
    // row.risk must not be null.
    return {QString::number(row.rank), Whole(row.pointsRemoved), Whole(row.value) + u'%',
            QString::number(row.risk->TolerableRisk()) + u'%', ManagerShown(row.risk->Manager(1)),
            row.risk->GetDueDate().isEmpty() ? QStringLiteral("-") : TerminalText(row.risk->GetDueDate()),
            row.overdue ? QStringLiteral("yes") : QStringLiteral("no"), NumberToText(row.amountLeft),
            row.pointsPer1000Left ? QString::number(*row.pointsPer1000Left, 'f', 2) : QStringLiteral("-"),
            QString()};
}

void WriteText(const OutputSink& sink, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sink(bytes);
}

} // namespace

void WriteRankTable(const std::vector<ActionRow>& rows, const OutputSink& sink)
{
    // Numbers stand right, texts left; the full name comes last, so long names do not push the
    // other columns apart.
    const std::array<bool, kColumns> right = {true, true, true, true, false, false, false, true, true, false};
    const Line heading = {QStringLiteral("Rank"), QStringLiteral("Points removed"), QStringLiteral("Value"),
                          QStringLiteral("Tolerable"), QStringLiteral("Primary manager"), QStringLiteral("Due date"),
                          QStringLiteral("Overdue"), QStringLiteral("Left to spend"),
                          QStringLiteral("Points per 1,000 left"), QStringLiteral("Risk")};
    // The widths first, from cells made and dropped one row at a time.
    std::array<qsizetype, kColumns> widths{};
    auto widen = [&widths](const Line& line) {
        // The bound c + 1 < kColumns leaves out the last column: the full name is never padded, so
        // its width is never measured.
        for (size_t c = 0; c + 1 < kColumns; ++c)
            widths[c] = std::max(widths[c], line[c].size());
    };
    widen(heading);
    for (const ActionRow& row : rows)
        widen(RankCells(row));
    auto write = [&](const Line& line, const Risk* risk) {
        QString text;
        for (size_t c = 0; c + 1 < kColumns; ++c) {
            // Each of the nine padded cells is followed by a two-space gap, the last one included,
            // before the name.
            text += right[c] ? line[c].rightJustified(widths[c]) : line[c].leftJustified(widths[c]);
            text += QStringLiteral("  ");
        }
        // For the heading risk is null and its last cell "Risk" is written; for a row the full
        // name is made here and dropped with the line.
        text += risk ? TerminalText(risk->FullName()) : line[kColumns - 1];
        text += u'\n';
        WriteText(sink, text);
    };
    write(heading, nullptr);
    for (const ActionRow& row : rows)
        write(RankCells(row), row.risk);
}

void WriteRankJson(const std::vector<ActionRow>& rows, const OutputSink& sink)
{
    sink("[");
    bool first = true;
    for (const ActionRow& row : rows) {
        const Risk& risk = *row.risk;
        // The first element has no leading comma, giving "[\n{...},\n{...}\n]" and "[\n]\n" for no
        // rows.
        QString text = first ? QStringLiteral("\n{\"Risk\":") : QStringLiteral(",\n{\"Risk\":");
        first = false;
        text += JsonString(risk.FullName());
        text += QStringLiteral(",\"PointsRemoved\":") + Whole(row.pointsRemoved);
        text += QStringLiteral(",\"Value\":") + Whole(row.value);
        text += QStringLiteral(",\"TolerableRisk\":") + QString::number(risk.TolerableRisk());
        text += QStringLiteral(",\"Manager1\":") + JsonString(risk.Manager(1));
        text += QStringLiteral(",\"DueDate\":") + JsonString(risk.GetDueDate());
        text += QStringLiteral(",\"Overdue\":") + Bool(row.overdue);
        text += QStringLiteral(",\"AmountLeft\":") + NumberToText(row.amountLeft);
        // A row without points per 1000 left is written as JSON null.
        text += QStringLiteral(",\"PointsPer1000Left\":") +
                (row.pointsPer1000Left ? NumberToText(*row.pointsPer1000Left) : QStringLiteral("null"));
        text += QStringLiteral(",\"IsLeaf\":") + Bool(row.isLeaf) + u'}';
        WriteText(sink, text);
    }
    sink("\n]\n");
}

// In JSON mode the opening bracket goes to the sink at once, so nothing else may be written to it
// between construction and the first Add.
FindingsWriter::FindingsWriter(bool json, OutputSink sink) : json_(json), sink_(std::move(sink))
{
    if (json_)
        sink_("[");
}

void FindingsWriter::Add(const Finding& finding)
{
    const FindingLevel level = finding.Level();
    // The comparison adds 0 or 1, so problems_ counts Problem-level findings only.
    problems_ += level == FindingLevel::Problem;
    QString text;
    if (json_) {
        // count_ is still 0 for the first finding, which is the only one written without a leading
        // comma.
        text = count_ == 0 ? QStringLiteral("\n{\"Level\":") : QStringLiteral(",\n{\"Level\":");
        text += JsonString(LevelName(level));
        text += QStringLiteral(",\"Kind\":") + JsonString(KindName(finding.kind));
        text += QStringLiteral(",\"Risk\":") + JsonString(finding.risk->FullName());
        text += QStringLiteral(",\"Text\":") + JsonString(finding.text) + u'}';
    } else {
        // Level is padded to 9 and kind to 19 characters so the names line up; a longer level or
        // kind name pushes the rest of that line right.
        text = LevelName(level).leftJustified(9) + KindName(finding.kind).leftJustified(19) +
               TerminalText(finding.risk->FullName()) + QStringLiteral(": ") + TerminalText(finding.text) + u'\n';
    }
    ++count_;
    WriteText(sink_, text);
}

void FindingsWriter::Finish()
{
    if (json_) {
        sink_("\n]\n");
        return;
    }
    // Warnings are all findings not at Problem level: 5 findings with 2 problems give "2 problems,
    // 3 warnings".
    if (count_ == 0)
        WriteText(sink_, QStringLiteral("No findings\n"));
    else
        WriteText(sink_, Plural(problems_, QStringLiteral("problem")) + QStringLiteral(", ") +
                             Plural(count_ - problems_, QStringLiteral("warning")) + u'\n');
}

} // namespace qrv
