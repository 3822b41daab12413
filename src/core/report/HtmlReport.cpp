/*
 * Builds the HTML report for a risk and its subtree: a header with the report criteria, an
 * indented hierarchy of every evaluated risk, a details table of the risks whose Report flag is
 * set, and a footer naming the file. ProduceHtmlReport computes one RiskEvaluation and walks its
 * rows twice, writing everything through a Page that hands the text to the sink in pieces of about
 * a megabyte. The Page's destructor sends the last piece once ProduceHtmlReport returns. Text from
 * the model is escaped through AppendEscaped, and a reference becomes a link only when its address
 * starts with a listed scheme.
 */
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

// Every line ends in CR LF, including the pieces that WriteHierarchy and WriteCellWith append
// straight to the page text.
constexpr QStringView kEnd = u"\r\n";
// One step of hierarchy indentation, written twice per level; it also fills a cell whose content
// is blank.
constexpr QStringView kIndentUnit = u"&nbsp ";

// Appends the text with `&` `<` `>` `"` as entities and without control characters other than
// TAB, CR and LF (a page has no use for them, and a browser may act on them); most texts hold
// none of these and are copied whole.
void AppendEscaped(QString& out, QStringView text)
{
    // `start` is the first character not yet copied. A run of ordinary characters is copied in one
    // slice when an entity or a dropped character ends it, or at the end. For "a<b", "a" is
    // copied, then "&lt;" is added, start becomes 2, and the final slice adds "b".
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        QStringView entity;
        switch (c) {
        // TAB, CR and LF stay part of the pending run and are copied as they are.
        case u'\t':
        case u'\r':
        case u'\n':
            continue;
        case u'&':
            entity = u"&amp;";
            break;
        case u'<':
            entity = u"&lt;";
            break;
        case u'>':
            entity = u"&gt;";
            break;
        case u'"':
            entity = u"&quot;";
            break;
        default:
            // Characters from 0x20 up are kept. A lower control character falls through with an
            // empty entity, so the run before it is copied and the character itself is skipped.
            if (c >= 0x20)
                continue;
            break; // dropped: the entity stays empty
        }
        out += text.sliced(start, i - start);
        out += entity;
        start = i + 1;
    }
    out += text.sliced(start);
}

// The page's text, handed on in pieces of about a megabyte so a large report is never held whole.
class Page {
public:
    // Reserves a little more than one piece, so the lines added after the threshold and before the
    // next MayFlush rarely reallocate.
    explicit Page(const TextSink& sink) : sink_(sink) { text_.reserve(kPiece + 65536); }
    // Sends whatever is left, even if empty. `sink_` is a reference, so the caller's sink must
    // outlive the Page.
    ~Page() { sink_(text_); }
    // Called where a piece may end (between lines).
    void MayFlush()
    {
        // The size is checked only where MayFlush is called. A piece can therefore exceed kPiece
        // by the last row written, and one very large row stays in a single piece.
        if (text_.size() >= kPiece) {
            sink_(text_);
            text_.clear();
        }
    }
    void Line(QStringView text = {})
    {
        text_ += text;
        text_ += kEnd;
    }
    // Up to three parts on one line; callers put the escaped or computed text in the middle.
    void Line(QStringView first, QStringView second, QStringView third = {})
    {
        text_ += first;
        text_ += second;
        text_ += third;
        text_ += kEnd;
    }
    // Appends made through this reference add no line end, so they must end with kEnd themselves
    // before the next MayFlush.
    QString& Text() { return text_; }

private:
    static constexpr qsizetype kPiece = qsizetype(1) << 20;
    const TextSink& sink_;
    QString text_;
};

QString MoneyText(const QString& currency, double amount, const QString& decimalPoint)
{
    // Every '.' in ReportNumber's text becomes `decimalPoint`: if ReportNumber gives "12.5", a ","
    // decimal point and a "$" currency give "$12,5". Only the currency is escaped.
    QString number = ReportNumber(amount);
    if (decimalPoint != u".")
        number.replace(u'.', decimalPoint);
    return HtmlEscape(currency) + number;
}

QString ScopeText(int depth)
{
    // -1 stands for every level. Depth 3 gives "risks down 3 levels".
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
    // Only the four percent comparisons use this text. A comparison not listed here returns empty,
    // and WriteHtmlHeader then writes no line and no <BR> for it.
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
    // The order follows the property flag indices, so `index` must lie in [0, PropertyFlagCount).
    static const QString names[PropertyFlagCount] = {
        QStringLiteral("Definition"),   QStringLiteral("Weight"),       QStringLiteral("Tolerable Risk"),
        QStringLiteral("Due Date"),     QStringLiteral("Notes"),        QStringLiteral("Budget Notes"),
        QStringLiteral("Budget Value"), QStringLiteral("Actual Notes"), QStringLiteral("Actual Value"),
        QStringLiteral("Amount Left To Spend"), QStringLiteral("Managers"), QStringLiteral("References"),
        QStringLiteral("Subrisks")};
    return names[index];
}

void AppendLink(QString& out, QStringView address)
{
    // An address without one of the allowed schemes is written as escaped text only. A
    // "javascript:" address, for example, never becomes an anchor. A linked address is escaped
    // both in HREF and in the visible text.
    if (!IsSafeLinkAddress(address)) {
        AppendEscaped(out, address);
        return;
    }
    out += u"<A HREF=\"";
    AppendEscaped(out, address);
    out += u"\">";
    AppendEscaped(out, address);
    out += u"</A>";
}

// The web references as links in courier, joined by ", "; nothing without any.
void AppendReferenceLinks(QString& out, const Risk& risk)
{
    // `first` also records whether any link was written. The FONT tag opens before the first URL
    // reference and is closed only if it was opened; references that are not URLs are skipped.
    bool first = true;
    for (const Reference& reference : risk.References()) {
        if (!reference.IsURL)
            continue;
        out += first ? u"<FONT NAME=\"courier\">" : u", ";
        first = false;
        AppendLink(out, reference.Name);
    }
    if (!first)
        out += u"</FONT>";
}

void WriteManagerCriteria(Page& page, const QString& manager1, const QString& manager2)
{
    QString line;
    // With both managers the line reads "Managed by 'A' and 'B'". With neither, no line and no
    // <BR> are written.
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
    // The names of the unset flags, in flag order. With every flag set, the sentence about all
    // properties is written instead.
    for (int index = 0; index < PropertyFlagCount; ++index) {
        if (!flags[size_t(index)])
            excluded << PropertyDisplayName(index);
    }
    if (excluded.isEmpty())
        page.Line(u"All risk properties are included in this report");
    else
        page.Line(QStringLiteral("Excluded properties: ") + excluded.join(QStringLiteral(", ")) + u'.');
}

void WriteHtmlHeader(Page& page, const Risk& risk, const HtmlReportOptions& options, TextEncoding encoding)
{
    // Escaped once, then used both in TITLE and in the centred heading.
    const QString title = HtmlEscape(options.Title);
    page.Line(u"<HTML>");
    page.Line();
    page.Line(u"<HEAD>");
    // The encoding the bytes are written in, so a browser never has to guess it.
    page.Line(u"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=",
              encoding == TextEncoding::Utf8 ? u"UTF-8" : u"windows-1252", u"\">");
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
    // The <BR> follows only when there is a comparison line.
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
    // Every evaluated row appears here, reported or not. Only a risk with Report set gets a bold
    // link to its detail row. A row at depth 2 gets four indentation units before its line end.
    for (const RiskEvaluation::Row& row : evaluation.Rows()) {
        const Risk& risk = *row.risk;
        QString& out = page.Text();
        // The "Index-<key>" anchor is the target of the link in the detail table's name cell.
        page.Line(u"<A NAME=\"Index-", risk.Key(), u"\">");
        for (int level = 0; level < row.depth; ++level) {
            out += kIndentUnit;
            out += kIndentUnit;
        }
        out += kEnd;
        if (risk.Report) {
            page.Line(u"<A HREF=\"#", risk.Key(), u"\">");
            out += u"<B> ";
        }
        AppendEscaped(out, risk.Name());
        out += u" - ";
        // The cast truncates toward zero, so a value of 42.9 is shown as "42".
        out += QString::number(qint64(row.value));
        // For a reported risk this closes the bold and the HREF link opened above; other risks
        // just end the line. The following </A> closes the "Index-" anchor.
        out += risk.Report ? QStringView(u"% </B>\r\n</A>\r\n") : QStringView(u"%\r\n");
        page.Line(u"</A>");
        page.Line(u"<BR>");
        page.Line();
        // A hierarchy entry ends here, so a piece may end here.
        page.MayFlush();
    }
    (void)top;
}

void WriteRule(Page& page)
{
    page.Line(u"<HR>");
    page.Line();
}

// The columns follow the same flag order and the same conditions as the cells in WriteDetailRow,
// so each label sits above its cell. Flags below FlagManagers come first, then two manager
// columns, then references and subrisks.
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

// One cell, its content written in place by `fill` (page text, escaped where it came from the
// model); an empty or blank content becomes "&nbsp ".
template <typename Fill>
void WriteCellWith(Page& page, Fill fill)
{
    // `start` marks where this cell's content begins, so the blank check looks only at what `fill`
    // wrote.
    QString& out = page.Text();
    out += u"    <TD>\r\n      ";
    const qsizetype start = out.size();
    fill(out);
    // A blank content, such as a note holding only spaces, is cut off and replaced by the
    // indentation filler.
    if (IsBlankText(QStringView(out).sliced(start))) {
        out.truncate(start);
        out += kIndentUnit;
    }
    out += u"\r\n    </TD>\r\n";
}

void WriteCell(Page& page, QStringView text)
{
    // The text is appended unescaped. It is meant for page text built here: numbers, money, and
    // the red marking of a negative amount.
    WriteCellWith(page, [text](QString& out) { out += text; });
}

void WriteTextCell(Page& page, QStringView text)
{
    WriteCellWith(page, [text](QString& out) { AppendEscaped(out, text); });
}

// A multi-line text on one line: each CR a blank, LF dropped; escaped.
void WriteFlatCell(Page& page, QStringView text)
{
    // Flattening happens only when a line break is present; a one-line text is escaped without an
    // extra copy.
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        WriteTextCell(page, text);
    else
        WriteTextCell(page, FlattenLines(text));
}

void WriteDetailRow(Page& page, const RiskEvaluation::Row& row, const HtmlReportOptions& options)
{
    const Risk& risk = *row.risk;
    const PropertyFlags& flags = options.Flags;
    // The anchor named by the risk key is the target of the hierarchy's link.
    page.Line(u"  <A NAME=\"", risk.Key(), u"\">");
    // The row carries the anchor too: an HTML5 parser moves an anchor that stands between table
    // rows out in front of the table.
    page.Line(u"  <TR ID=\"", risk.Key(), u"\">");
    WriteCellWith(page, [&risk](QString& out) {
        out += u"<A HREF=\"#Index-";
        out += risk.Key();
        out += u"\"><FONT COLOR=\"black\"><B>";
        AppendEscaped(out, risk.Name());
        out += u"</B></FONT></A>";
    });
    // Truncated to a whole percent, the same as in the hierarchy.
    WriteCellWith(page, [&row](QString& out) {
        out += QString::number(qint64(row.value));
        out += u'%';
    });
    if (flags[FlagDefinition])
        WriteFlatCell(page, risk.Nature());
    if (flags[FlagWeight])
        WriteCell(page, QString::number(risk.Weight()));
    if (flags[FlagTolerableRisk]) {
        // A risk without subrisks gets an empty cell here, which WriteCellWith turns into the
        // filler.
        WriteCellWith(page, [&risk](QString& out) {
            if (risk.HasSubrisks()) {
                out += QString::number(risk.TolerableRisk());
                out += u'%';
            }
        });
    }
    if (flags[FlagDueDate])
        WriteTextCell(page, risk.GetDueDate());
    if (flags[FlagRiskManagementNotes])
        WriteFlatCell(page, risk.RiskManagementNotes());
    if (flags[FlagBudgetNotes])
        WriteFlatCell(page, risk.BudgetText());
    if (flags[FlagBudgetValue])
        WriteCell(page, MoneyText(options.CurrencySymbol, row.budget, options.DecimalPoint));
    if (flags[FlagActualNotes])
        WriteFlatCell(page, risk.ActualText());
    if (flags[FlagActualValue])
        WriteCell(page, MoneyText(options.CurrencySymbol, row.actual, options.DecimalPoint));
    if (flags[FlagAmountLeft]) {
        const double left = row.budget - row.actual;
        const QString text = MoneyText(options.CurrencySymbol, left, options.DecimalPoint);
        // A negative amount left is shown red and bold: a budget of 100 with an actual of 120
        // leaves -20.
        WriteCell(page, left < 0 ? QStringLiteral("<FONT COLOR=RED><B>") + text + QStringLiteral("</B></FONT>") : text);
    }
    if (flags[FlagManagers]) {
        WriteTextCell(page, risk.Manager(1));
        WriteTextCell(page, risk.Manager(2));
    }
    if (flags[FlagReferences])
        WriteCellWith(page, [&risk](QString& out) { AppendReferenceLinks(out, risk); });
    if (flags[FlagSubrisks]) {
        // Only the direct subrisks' names, joined by "; ". A risk without subrisks gets the
        // filler.
        WriteCellWith(page, [&risk](QString& out) {
            bool first = true;
            for (const auto& subrisk : risk.Subrisks()) {
                if (!first)
                    out += u"; ";
                first = false;
                AppendEscaped(out, subrisk->Name());
            }
        });
    }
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
    AppendEscaped(out, text);
    return out;
}

// A case-insensitive prefix match against a fixed list: "HTTPS:" passes, while an address with no
// scheme, or any other scheme, fails.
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
    QString out;
    AppendLink(out, address);
    return out;
}

// With `asLinks`, only URL references are written, as links in courier. Otherwise every
// reference's name is joined by ", " without escaping; the CSV report uses this second form.
QString ListReferences(const Risk& risk, bool asLinks)
{
    QString out;
    if (asLinks) {
        AppendReferenceLinks(out, risk);
        return out;
    }
    bool first = true;
    for (const Reference& reference : risk.References()) {
        if (!first)
            out += u", ";
        first = false;
        out += reference.Name;
    }
    return out;
}

QString MakeHtmlReport(const Risk& risk, const QString& path, const HtmlReportOptions& options)
{
    // The producer receives the encoding the text is collected in and names it in the META charset
    // line.
    return CollectEncodedText([&](const TextSink& sink, TextEncoding encoding) {
        ProduceHtmlReport(risk, path, options, sink, encoding);
    });
}

void ProduceHtmlReport(const Risk& risk, const QString& path, const HtmlReportOptions& options, const TextSink& sink,
                       TextEncoding encoding)
{
    // One evaluation serves both the hierarchy and the details table, so both show the same rows
    // in the same order with the same values.
    const RiskEvaluation evaluation(risk);
    // Declared after the evaluation, so its destructor sends the last piece, footer included, when
    // the function returns.
    Page page(sink);
    WriteHtmlHeader(page, risk, options, encoding);
    WriteHierarchy(page, risk, evaluation);
    WriteDetailsTableHeader(page, options.Flags);
    for (const RiskEvaluation::Row& row : evaluation.Rows()) {
        // Only rows with Report set go into the table. MayFlush is called after each row, between
        // table rows.
        if (row.risk->Report) {
            WriteDetailRow(page, row, options);
            page.MayFlush();
        }
    }
    page.Line(u"</TABLE>");
    WriteHtmlFooter(page, path);
}

QString WriteHtmlReport(const QString& path, const Risk& risk, const HtmlReportOptions& options)
{
    // About a kilobyte for each risk's row with every column, and its hierarchy entry.
    const qsizetype expected = 65536 + qsizetype(risk.CountSubriskTree()) * 1400;
    // For 100 risks in the tree, the expected size is 65536 + 100 × 1400 = 205536. The same `path`
    // is also written into the footer.
    return WriteReportFile(
        path,
        [&](const TextSink& sink, TextEncoding encoding) { ProduceHtmlReport(risk, path, options, sink, encoding); },
        expected);
}

} // namespace qrv
