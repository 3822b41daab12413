#include "CsvReport.h"

#include "HtmlReport.h"
#include "ReportFiles.h"
#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "util/TextRoutines.h"

#include <vector>

namespace qrv {

namespace {

// A comma alone: with a blank after it a quote is no longer a field's first character, and most
// readers then split every quoted text that holds a comma.
constexpr QStringView kSeparator = u",";

// A spreadsheet takes a cell that starts with one of these for a formula.
bool StartsLikeAFormula(QStringView value)
{
    const QChar first = value.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

void AppendField(QString& line, QStringView value)
{
    line += value;
    line += kSeparator;
}

// A text between quotes, a quote inside doubled, on one line (each CR a blank, LF dropped), and
// with an apostrophe in front when a spreadsheet would take it for a formula.
void AppendQuotedField(QString& line, QStringView value)
{
    // Checked before and after the flattening: a leading LF is dropped, a leading CR a blank.
    const bool formula = !value.isEmpty() && StartsLikeAFormula(value);
    QString flat;
    if (value.contains(u'\r') || value.contains(u'\n')) {
        flat = FlattenLines(value);
        value = flat;
    }
    if (!value.isEmpty()) {
        line += u'"';
        if (formula || StartsLikeAFormula(value))
            line += u'\'';
        for (QChar c : value) {
            if (c == u'"')
                line += u'"';
            line += c;
        }
        line += u'"';
    }
    line += kSeparator;
}

void EndLine(QString& text, qsizetype lineStart)
{
    if (text.size() - lineStart >= kSeparator.size() &&
        QStringView(text).sliced(text.size() - kSeparator.size()) == kSeparator)
        text.chop(kSeparator.size());
    text += u"\r\n";
}

void WriteCsvHeader(QString& text, const PropertyFlags& flags)
{
    const qsizetype start = text.size();
    AppendField(text, u"Name");
    AppendField(text, u"Risk Value");
    static const QStringView headers[] = {u"Definition",   u"Weight",       u"Tolerable Risk", u"Due Date",
                                          u"Notes",        u"Budget Notes", u"Budget Value",   u"Actual Notes",
                                          u"Actual Value", u"Left To Spend"};
    for (int index = 0; index < FlagManagers; ++index) {
        if (flags[size_t(index)])
            AppendField(text, headers[index]);
    }
    if (flags[FlagManagers]) {
        AppendField(text, u"Manager 1");
        AppendField(text, u"Manager 2");
    }
    if (flags[FlagReferences])
        AppendField(text, u"References");
    if (flags[FlagSubrisks])
        AppendField(text, u"Subrisks");
    EndLine(text, start);
}

void AppendCsvRow(QString& text, const RiskEvaluation::Row& row, const PropertyFlags& flags)
{
    const Risk& risk = *row.risk;
    const qsizetype start = text.size();
    // Made for the written rows only: one kept for every risk of a deep tree would hold the
    // square of its depth.
    AppendQuotedField(text, risk.FullName());
    AppendField(text, ReportNumber(row.value));
    if (flags[FlagDefinition])
        AppendQuotedField(text, risk.Nature());
    if (flags[FlagWeight])
        AppendField(text, ReportNumber(double(risk.Weight())));
    if (flags[FlagTolerableRisk])
        AppendField(text, ReportNumber(double(risk.TolerableRisk())));
    if (flags[FlagDueDate])
        AppendQuotedField(text, risk.GetDueDate());
    if (flags[FlagRiskManagementNotes])
        AppendQuotedField(text, risk.RiskManagementNotes());
    if (flags[FlagBudgetNotes])
        AppendQuotedField(text, risk.BudgetText());
    if (flags[FlagBudgetValue])
        AppendField(text, ReportNumber(row.budget));
    if (flags[FlagActualNotes])
        AppendQuotedField(text, risk.ActualText());
    if (flags[FlagActualValue])
        AppendField(text, ReportNumber(row.actual));
    if (flags[FlagAmountLeft])
        AppendField(text, ReportNumber(row.budget - row.actual));
    if (flags[FlagManagers]) {
        AppendQuotedField(text, risk.Manager(1));
        AppendQuotedField(text, risk.Manager(2));
    }
    if (flags[FlagReferences])
        AppendQuotedField(text, ListReferences(risk, false));
    if (flags[FlagSubrisks])
        AppendQuotedField(text, risk.MakeSubrisksList());
    EndLine(text, start);
}

// The lines in pieces of about a megabyte, so a large report is never held whole.
void ProduceCsvReport(const Risk& risk, const PropertyFlags& flags, const TextSink& sink)
{
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    const RiskEvaluation evaluation(risk);
    QString text;
    text.reserve(kPiece + 65536);
    WriteCsvHeader(text, flags);
    for (const RiskEvaluation::Row& row : evaluation.Rows()) {
        if (!row.risk->Report)
            continue;
        AppendCsvRow(text, row, flags);
        if (text.size() >= kPiece) {
            sink(text);
            text.clear();
        }
    }
    sink(text);
}

} // namespace

QString MakeCsvReport(const Risk& risk, const PropertyFlags& flags)
{
    return CollectText([&](const TextSink& sink, TextEncoding) { ProduceCsvReport(risk, flags, sink); });
}

QString WriteCsvReport(const QString& path, const Risk& risk, const PropertyFlags& flags)
{
    const qsizetype expected = 4096 + qsizetype(risk.CountSubriskTree()) * 400;
    return WriteReportFile(
        path, [&](const TextSink& sink, TextEncoding) { ProduceCsvReport(risk, flags, sink); }, expected);
}

} // namespace qrv
