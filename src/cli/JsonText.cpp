#include "JsonText.h"

#include "model/Profile.h"
#include "model/RiskEvaluation.h"
#include "util/NumberText.h"

#include <QDate>


namespace qrv {

QString JsonString(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += u"\\\""; break;
        case u'\\': out += u"\\\\"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        case u'\b': out += u"\\b"; break;
        case u'\f': out += u"\\f"; break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

namespace {

QString Bool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString Whole(double value)
{
    return QString::number(qint64(value));
}

void OpenRisk(QString& out, const RiskEvaluation& evaluation, qsizetype row, QDate today)
{
    const Risk& risk = *evaluation.Rows()[size_t(row)].risk;
    auto field = [&out](const char16_t* name, const QString& value) {
        out += u'"';
        out += QStringView(name);
        out += u"\":";
        out += value;
        out += u',';
    };
    out += u'{';
    field(u"Name", JsonString(risk.Name));
    field(u"FullName", JsonString(risk.FullName()));
    field(u"Nature", JsonString(risk.Nature));
    field(u"Weight", QString::number(risk.Weight()));
    field(u"Is100PerCentRisk", Bool(risk.Is100PerCentRisk()));
    field(u"TolerableRisk", QString::number(risk.TolerableRisk()));
    field(u"DueDate", JsonString(risk.GetDueDate()));
    field(u"RiskManagementNotes", JsonString(risk.RiskManagementNotes));
    field(u"BudgetText", JsonString(risk.BudgetText));
    field(u"BudgetValue", NumberToText(risk.BudgetValue));
    field(u"ActualText", JsonString(risk.ActualText));
    field(u"ActualValue", NumberToText(risk.ActualValue));
    field(u"Manager1", JsonString(risk.Manager(1)));
    field(u"Manager2", JsonString(risk.Manager(2)));
    QString references = QStringLiteral("[");
    for (const Reference& reference : risk.References) {
        if (references.size() > 1)
            references += u',';
        references += QStringLiteral("{\"Name\":") + JsonString(reference.Name) + QStringLiteral(",\"IsURL\":") +
                      Bool(reference.IsURL) + u'}';
    }
    field(u"References", references + u']');
    const RiskEvaluation::Row& values = evaluation.Rows()[size_t(row)];
    field(u"RiskValue", Whole(values.value));
    field(u"ContributoryRisk", Whole(evaluation.ContributoryRiskAt(row)));
    field(u"WeightPercentage", QString::number(evaluation.WeightPercentageAt(row)));
    field(u"Budget", NumberToText(values.budget));
    field(u"Actual", NumberToText(values.actual));
    field(u"AmountLeft", NumberToText(values.budget - values.actual));
    field(u"IsOverdue", Bool(evaluation.IsOverdueAt(row, today)));
    out += u"\"Subrisks\":[";
}

} // namespace

void WriteProfileJson(const Profile& profile, const QString& absolutePath, QDate today,
                      const std::function<void(const QString&)>& sink)
{
    const Risk& root = profile.RootRisk();
    const RiskEvaluation evaluation(root);
    QString out;
    out.reserve((qsizetype(1) << 20) + 4096);
    out += QStringLiteral("{\"file\":") + JsonString(absolutePath) + QStringLiteral(",\"employees\":[");
    bool first = true;
    for (const auto& employee : profile.EmployeeList()) {
        if (!first)
            out += u',';
        first = false;
        out += QStringLiteral("{\"Name\":") + JsonString(employee->Name) + QStringLiteral(",\"Title\":") +
               JsonString(employee->Title) + QStringLiteral(",\"Telephone\":") + JsonString(employee->Telephone) +
               QStringLiteral(",\"Department\":") + JsonString(employee->Department) +
               QStringLiteral(",\"Notes\":") + JsonString(employee->Notes) + u'}';
    }
    out += QStringLiteral("],\"root\":");

    // Rows come in display order; a row at the same or a lower depth closes the open ones.
    int openDepth = -1;
    const auto& rows = evaluation.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int depth = rows[i].depth;
        if (depth <= openDepth) {
            for (int level = openDepth; level >= depth; --level)
                out += u"]}";
            out += u',';
        }
        OpenRisk(out, evaluation, qsizetype(i), today);
        openDepth = depth;
        if (out.size() >= (qsizetype(1) << 20)) {
            sink(out);
            out.clear();
        }
    }
    for (int level = openDepth; level >= 0; --level)
        out += u"]}";
    out += u"}\n";
    sink(out);
}

QString MakeProfileJson(const Profile& profile, const QString& absolutePath, QDate today)
{
    QString document;
    WriteProfileJson(profile, absolutePath, today, [&document](const QString& piece) { document += piece; });
    return document;
}

} // namespace qrv
