#include "HtmlReport.h"

#include "ReportFiles.h"
#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/TextRoutines.h"

#include <unordered_map>

namespace qrv {

namespace {

constexpr QStringView kEnd = u"\r\n";
constexpr QStringView kIndentUnit = u"&nbsp ";

class Page {
public:
    explicit Page(qsizetype expected) { text_.reserve(expected); }
    void Line(QStringView text = {})
    {
        text_ += text;
        text_ += kEnd;
    }
    void Line(QStringView first, QStringView second, QStringView third = {})
    {
        text_ += first;
        text_ += second;
        text_ += third;
        text_ += kEnd;
    }
    QString& Text() { return text_; }

private:
    QString text_;
};

QString MoneyText(const QString& currency, double amount, const QString& decimalPoint)
{
    QString number = NumberToText(amount);
    if (decimalPoint != u".")
        number.replace(u'.', decimalPoint);
    return HtmlEscape(currency) + number;
}

QString ScopeText(int depth)
{
    switch (depth) {
    case -1:
        return QStringLiteral("all subrisks");
    case 0:
        return QStringLiteral("this risk only");
    case 1:
        return QStringLiteral("this risk and its immediate subrisks");
    default:
        return QStringLiteral("risks down %1 levels").arg(depth);
    }
}

QString ComparisonText(const ReportCriteria& criteria)
{
    const QString percent = QString::number(criteria.Percent);
    switch (criteria.Comparison) {
    case CompareOverdue:
        return QStringLiteral("Reporting risks which are overdue and above their tolerable level");
    case CompareWithinTolerance:
        return QStringLiteral("Reporting risks which are less than or equal to their tolerable level");
    case CompareAboveTolerance:
        return QStringLiteral("Reporting risks which are above their tolerable level");
    case CompareActiveDueBy:
        return QStringLiteral("Reporting active risks due on or before '") + HtmlEscape(criteria.ComparisonDate) +
               u'\'';
    case CompareGreater:
        return QStringLiteral("Reporting risks which are greater than ") + percent + u'%';
    case CompareGreaterOrEqual:
        return QStringLiteral("Reporting risks which are >= ") + percent + u'%';
    case CompareLess:
        return QStringLiteral("Reporting risks which are less than ") + percent + u'%';
    case CompareLessOrEqual:
        return QStringLiteral("Reporting risks which are <= ") + percent + u'%';
    default:
        return {};
    }
}

QString PropertyDisplayName(int index)
{
    static const QString names[PropertyFlagCount] = {
        QStringLiteral("Definition"),   QStringLiteral("Weight"),       QStringLiteral("Tolerable Risk"),
        QStringLiteral("Due Date"),     QStringLiteral("Notes"),        QStringLiteral("Budget Notes"),
        QStringLiteral("Budget Value"), QStringLiteral("Actual Notes"), QStringLiteral("Actual Value"),
        QStringLiteral("Amount Left To Spend"), QStringLiteral("Managers"), QStringLiteral("References"),
        QStringLiteral("Subrisks")};
    return names[index];
}

void WriteManagerCriteria(Page& page, const QString& manager1, const QString& manager2)
{
    QString line;
    if (!manager1.isEmpty() && !manager2.isEmpty())
        line = QStringLiteral("Managed by '") + HtmlEscape(manager1) + QStringLiteral("' and '") +
               HtmlEscape(manager2) + u'\'';
    else if (!manager1.isEmpty())
        line = QStringLiteral("Primary manager = '") + HtmlEscape(manager1) + u'\'';
    else if (!manager2.isEmpty())
        line = QStringLiteral("Secondary manager = '") + HtmlEscape(manager2) + u'\'';
    else
        return;
    page.Line(line);
    page.Line(u"<BR>");
}

void WriteExcludedProperties(Page& page, const PropertyFlags& flags)
{
    QStringList excluded;
    for (int index = 0; index < PropertyFlagCount; ++index) {
        if (!flags[size_t(index)])
            excluded << PropertyDisplayName(index);
    }
    if (excluded.isEmpty())
        page.Line(u"All risk properties are included in this report");
    else
        page.Line(QStringLiteral("Excluded properties: ") + excluded.join(QStringLiteral(", ")) + u'.');
}

void WriteHtmlHeader(Page& page, const Risk& risk, const HtmlReportOptions& options)
{
    const QString title = HtmlEscape(options.Title);
    page.Line(u"<HTML>");
    page.Line();
    page.Line(u"<HEAD>");
    page.Line(u"<TITLE>", title, u"</TITLE>");
    page.Line(u"</HEAD>");
    page.Line();
    page.Line(u"<BODY");
    page.Line(u"  BACKGROUND = \"\"");
    page.Line(u"  BGCOLOR = \"#FFFFF0\"");
    page.Line(u"  Text = \"#000080\"");
    page.Line(u">");
    page.Line(u"<BASEFONT SIZE=\"3\" FACE=\"arial\" COLOR=\"#000080\">");
    page.Line();
    page.Line(u"<CENTER>");
    page.Line(u"<FONT SIZE=\"+3\" FACE=\"times new roman\" COLOR=green>");
    page.Line(u"<B>");
    page.Line(u"Quorvane Report");
    page.Line(u"</B>");
    page.Line(u"</FONT>");
    page.Line();
    page.Line(u"<BR>");
    page.Line(u"<FONT SIZE=\"+1\" FACE=\"times new roman\">");
    page.Line(title);
    page.Line(u"</FONT>");
    page.Line();
    page.Line(u"<BR>");
    page.Line(QStringLiteral("Generated at ") + FormatTime(options.GeneratedAt.time()) + QStringLiteral(" on ") +
              FormatDate(options.GeneratedAt.date()));
    page.Line(u"</CENTER>");
    page.Line();
    page.Line(u"<HR>");
    page.Line();
    page.Line(u"<FONT SIZE=\"+2\" COLOR=red>");
    page.Line(u"Report Criteria");
    page.Line(u"</FONT>");
    page.Line(u"<P>");
    page.Line(u"<B>Reported Risk:</B> '", HtmlEscape(risk.FullName()), u"'");
    page.Line(u"<BR>");
    page.Line(QStringLiteral("Report includes ") + ScopeText(options.Criteria.Depth));
    page.Line(u"<BR>");
    WriteManagerCriteria(page, options.Criteria.Manager1, options.Criteria.Manager2);
    if (const QString comparison = ComparisonText(options.Criteria); !comparison.isEmpty()) {
        page.Line(comparison);
        page.Line(u"<BR>");
    }
    WriteExcludedProperties(page, options.Flags);
    page.Line(u"<BR>");
    page.Line(u"<HR>");
    page.Line();
}

void WriteHierarchy(Page& page, const Risk& top, const RiskEvaluation& evaluation)
{
    page.Line(u"<FONT SIZE=\"+2\" COLOR=red>");
    page.Line(u"Risk Hierarchy");
    page.Line(u"</FONT>");
    page.Line(u"<BR>");
    page.Line(u"(Click on a risk to see its details)");
    page.Line(u"<P>");
    for (const RiskEvaluation::Row& row : evaluation.Rows()) {
        const Risk& risk = *row.risk;
        const QString name = HtmlEscape(risk.Name);
        const QString value = QString::number(qint64(row.value));
        page.Line(u"<A NAME=\"Index-", risk.Key(), u"\">");
        QString& text = page.Text();
        for (int level = 0; level < row.depth; ++level) {
            text += kIndentUnit;
            text += kIndentUnit;
        }
        text += kEnd;
        if (risk.Report) {
            page.Line(u"<A HREF=\"#", risk.Key(), u"\">");
            page.Line(QStringLiteral("<B> ") + name + QStringLiteral(" - ") + value + QStringLiteral("% </B>"));
            page.Line(u"</A>");
        } else {
            page.Line(name + QStringLiteral(" - ") + value + u'%');
        }
        page.Line(u"</A>");
        page.Line(u"<BR>");
        page.Line();
    }
    (void)top;
}

void WriteRule(Page& page)
{
    page.Line(u"<HR>");
    page.Line();
}

void WriteDetailsTableHeader(Page& page, const PropertyFlags& flags)
{
    WriteRule(page);
    page.Line(u"<FONT SIZE=\"+2\" COLOR=red>");
    page.Line(u"Risk Details");
    page.Line(u"</FONT>");
    page.Line(u"<BR>");
    page.Line(u"(Click on a risk's name to return to its place in the hierarchy)");
    page.Line(u"<P>");
    page.Line(u"<TABLE BORDER");
    page.Line(u"  CELLSPACING=0");
    page.Line(u"  CELLPADDING=1");
    page.Line(u">");
    page.Line(u"<TR>");
    auto label = [&page](QStringView text) {
        page.Line(u"<TD BGCOLOR=\"#C0C0C0\"><FONT COLOR=\"#FF0000\"><B>", text, u"</B></TD>");
    };
    label(u"Name");
    label(u"Value");
    static const QStringView labels[] = {u"Definition", u"Weight",       u"Tolerable", u"Due-Date", u"Notes",
                                         u"Budget-Notes", u"Budget",     u"Actual-Notes", u"Actual", u"To-Spend"};
    for (int index = 0; index < FlagManagers; ++index) {
        if (flags[size_t(index)])
            label(labels[index]);
    }
    if (flags[FlagManagers]) {
        label(u"Manager-1");
        label(u"Manager-2");
    }
    if (flags[FlagReferences])
        label(u"References");
    if (flags[FlagSubrisks])
        label(u"Subrisks");
    page.Line(u"</TR>");
}

// `text` is already page text (escaped where it came from the model).
void WriteCell(Page& page, const QString& text)
{
    page.Line(u"    <TD>");
    page.Line(u"      ", IsBlankText(text) ? kIndentUnit : QStringView(text));
    page.Line(u"    </TD>");
}

void WriteDetailRow(Page& page, const RiskEvaluation::Row& row, const HtmlReportOptions& options)
{
    const Risk& risk = *row.risk;
    const PropertyFlags& flags = options.Flags;
    page.Line(u"  <A NAME=\"", risk.Key(), u"\">");
    // The row carries the anchor too: an HTML5 parser moves an anchor that stands between table
    // rows out in front of the table.
    page.Line(u"  <TR ID=\"", risk.Key(), u"\">");
    WriteCell(page, QStringLiteral("<A HREF=\"#Index-") + risk.Key() + QStringLiteral("\"><FONT COLOR=\"black\"><B>") +
                        HtmlEscape(risk.Name) + QStringLiteral("</B></FONT></A>"));
    WriteCell(page, QString::number(qint64(row.value)) + u'%');
    if (flags[FlagDefinition])
        WriteCell(page, HtmlEscape(FlattenLines(risk.Nature)));
    if (flags[FlagWeight])
        WriteCell(page, QString::number(risk.Weight));
    if (flags[FlagTolerableRisk])
        WriteCell(page, risk.HasSubrisks() ? QString::number(risk.TolerableRisk()) + u'%' : QString());
    if (flags[FlagDueDate])
        WriteCell(page, HtmlEscape(risk.GetDueDate()));
    if (flags[FlagRiskManagementNotes])
        WriteCell(page, HtmlEscape(FlattenLines(risk.RiskManagementNotes)));
    if (flags[FlagBudgetNotes])
        WriteCell(page, HtmlEscape(FlattenLines(risk.BudgetText)));
    if (flags[FlagBudgetValue])
        WriteCell(page, MoneyText(options.CurrencySymbol, row.budget, options.DecimalPoint));
    if (flags[FlagActualNotes])
        WriteCell(page, HtmlEscape(FlattenLines(risk.ActualText)));
    if (flags[FlagActualValue])
        WriteCell(page, MoneyText(options.CurrencySymbol, row.actual, options.DecimalPoint));
    if (flags[FlagAmountLeft]) {
        const double left = row.budget - row.actual;
        const QString text = MoneyText(options.CurrencySymbol, left, options.DecimalPoint);
        WriteCell(page, left < 0 ? QStringLiteral("<FONT COLOR=RED><B>") + text + QStringLiteral("</B></FONT>") : text);
    }
    if (flags[FlagManagers]) {
        WriteCell(page, HtmlEscape(risk.Manager(1)));
        WriteCell(page, HtmlEscape(risk.Manager(2)));
    }
    if (flags[FlagReferences])
        WriteCell(page, ListReferences(risk, true));
    if (flags[FlagSubrisks])
        WriteCell(page, HtmlEscape(risk.MakeSubrisksList()));
    page.Line(u"  </TR>");
}

void WriteHtmlFooter(Page& page, const QString& path)
{
    page.Line(u"<BR>");
    page.Line(u"<HR>");
    page.Line();
    page.Line(u"<CENTER>");
    page.Line(u"<FONT SIZE=\"-2\" COLOR=black>");
    page.Line(u"<B>Report '", HtmlEscape(path), u"'</B>");
    page.Line(u"<BR>");
    page.Line(u"This HTML report was produced within just a few seconds of consideration of the risks involved "
              u"using the Quorvane");
    page.Line(u"</FONT>");
    page.Line(u"</CENTER>");
    page.Line();
    page.Line(u"</BODY>");
    page.Line(u"</HTML>");
}

} // namespace

QString HtmlEscape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool IsSafeLinkAddress(QStringView address)
{
    static const QStringView schemes[] = {u"http:", u"https:", u"ftp:", u"mailto:", u"file:"};
    for (QStringView scheme : schemes) {
        if (address.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString MakeLink(const QString& address)
{
    const QString text = HtmlEscape(address);
    if (!IsSafeLinkAddress(address))
        return text;
    return QStringLiteral("<A HREF=\"") + text + QStringLiteral("\">") + text + QStringLiteral("</A>");
}

QString ListReferences(const Risk& risk, bool asLinks)
{
    QStringList taken;
    for (const Reference& reference : risk.References) {
        if (!asLinks)
            taken << reference.Name;
        else if (reference.IsURL)
            taken << MakeLink(reference.Name);
    }
    if (taken.isEmpty())
        return {};
    const QString list = taken.join(QStringLiteral(", "));
    return asLinks ? QStringLiteral("<FONT NAME=\"courier\">") + list + QStringLiteral("</FONT>") : list;
}

QString MakeHtmlReport(const Risk& risk, const QString& path, const HtmlReportOptions& options)
{
    const RiskEvaluation evaluation(risk);
    Page page(8192 + qsizetype(evaluation.Rows().size()) * 700);
    WriteHtmlHeader(page, risk, options);
    WriteHierarchy(page, risk, evaluation);
    WriteDetailsTableHeader(page, options.Flags);
    for (const RiskEvaluation::Row& row : evaluation.Rows()) {
        if (row.risk->Report)
            WriteDetailRow(page, row, options);
    }
    page.Line(u"</TABLE>");
    WriteHtmlFooter(page, path);
    return std::move(page.Text());
}

QString WriteHtmlReport(const QString& path, const Risk& risk, const HtmlReportOptions& options)
{
    return WriteReportFile(path, [&] { return MakeHtmlReport(risk, path, options); });
}

} // namespace qrv
