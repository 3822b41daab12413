#pragma once

#include "PropertyFlags.h"
#include "ReportFiles.h"
#include "ReportSelection.h"

#include <QDateTime>
#include <QString>

namespace qrv {

class Risk;

// Everything a report page shows besides the risks themselves.
struct HtmlReportOptions {
    QString Title;
    ReportCriteria Criteria;
    PropertyFlags Flags = AllPropertyFlags(true);
    QString CurrencySymbol;
    QString DecimalPoint = QStringLiteral("."); // of the user's locale, for money amounts
    QDateTime GeneratedAt;                       // one reading of the clock
};

// `&` `<` `>` `"` as entities: model texts never become markup.
QString HtmlEscape(QStringView text);
// A link for the schemes a browser can open harmlessly (http, https, ftp, mailto, file); any other
// address as plain text.
QString MakeLink(const QString& address);
bool IsSafeLinkAddress(QStringView address);
// The reference names joined by ", ": every reference as plain text, or only the web references
// as links (in courier). Escaped for the page when `asLinks` is set.
QString ListReferences(const Risk& risk, bool asLinks);

// The whole page for the risks of `risk`'s subtree whose Report flag is set; each line ends with
// CR LF. `path` is the report's own file, named in the footer. The page declares the encoding
// EncodeText writes it in.
QString MakeHtmlReport(const Risk& risk, const QString& path, const HtmlReportOptions& options);
// The same page in pieces, declaring `encoding`.
void ProduceHtmlReport(const Risk& risk, const QString& path, const HtmlReportOptions& options, const TextSink& sink,
                       TextEncoding encoding);

// Writes the page atomically; returns the empty text or the message to show.
QString WriteHtmlReport(const QString& path, const Risk& risk, const HtmlReportOptions& options);

} // namespace qrv
