#include "CsvReport.h"

#include "HtmlReport.h"
#include "ReportFiles.h"
#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "util/TextRoutines.h"

#include <vector>

namespace qrv {

namespace {

constexpr QStringView kSeparator = u", ";

void AppendField(QString& line, QStringView value)
{
    line += value;
    line += kSeparator;
}

void AppendQuotedField(QString& line, QStringView value)
{
    if (!value.isEmpty()) {
        line += u'"';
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
    if (text.size() - lineStart >= kSeparator.size() && QStringView(text).sliced(text.size() - 2) == kSeparator)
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

// `fullName`: the risk's FullName.
void AppendCsvRow(QString& text, const RiskEvaluation::Row& row, const QString& fullName, const PropertyFlags& flags)
{
    const Risk& risk = *row.risk;
    const qsizetype start = text.size();
    AppendQuotedField(text, fullName);
    AppendField(text, ReportNumber(row.value));
    if (flags[FlagDefinition])
        AppendQuotedField(text, FlattenLines(risk.Nature()));
    if (flags[FlagWeight])
        AppendField(text, ReportNumber(double(risk.Weight())));
    if (flags[FlagTolerableRisk])
        AppendField(text, ReportNumber(double(risk.TolerableRisk())));
    if (flags[FlagDueDate])
        AppendQuotedField(text, risk.GetDueDate());
    if (flags[FlagRiskManagementNotes])
        AppendQuotedField(text, FlattenLines(risk.RiskManagementNotes()));
    if (flags[FlagBudgetNotes])
        AppendQuotedField(text, FlattenLines(risk.BudgetText()));
    if (flags[FlagBudgetValue])
        AppendField(text, ReportNumber(row.budget));
    if (flags[FlagActualNotes])
        AppendQuotedField(text, FlattenLines(risk.ActualText()));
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
    // The full names of the rows open above the current one: each row's is its parent's and its
    // own name, rather than a walk up to the root at every row.
    std::vector<QString> fullNames;
    for (const RiskEvaluation::Row& row : evaluation.Rows()) {
        const size_t depth = size_t(row.depth);
        if (fullNames.size() <= depth)
            fullNames.resize(depth + 1);
        QString& fullName = fullNames[depth];
        if (depth == 0) {
            fullName = row.risk->FullName();
        } else {
            fullName.clear();
            fullName += fullNames[depth - 1];
            fullName += QStringLiteral(" \\ ");
            fullName += row.risk->Name();
        }
        if (!row.risk->Report)
            continue;
        AppendCsvRow(text, row, fullName, flags);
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
    return CollectText([&](const TextSink& sink) { ProduceCsvReport(risk, flags, sink); });
}

QString WriteCsvReport(const QString& path, const Risk& risk, const PropertyFlags& flags)
{
    const qsizetype expected = 4096 + qsizetype(risk.CountSubriskTree()) * 400;
    return WriteReportFile(path, [&](const TextSink& sink) { ProduceCsvReport(risk, flags, sink); }, expected);
}

} // namespace qrv
