// libFuzzer harness for the HTML and CSV reports of any profile that loads: no crash, no text of
// the file ever becomes markup (the page of a file whose every "<" is turned into "~" must be the
// page of the original with each escaped "<" read as "~"), and the comma-separated report has
// one record per reported risk, every record with the header's number of fields.
#include "FuzzSupport.h"

#include "report/CsvReport.h"
#include "report/HtmlReport.h"
#include "report/ReportSelection.h"

#include <QDateTime>

namespace {

using namespace qrv;

// Splits the report into records of fields ("," between fields, CR LF between records,
// both taken literally inside double quotes). Fails on a quote that is not closed.
QList<QStringList> ReadCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            if (!field.isEmpty())
                fuzz::Fail("quote inside an unquoted field", field);
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            fields << field;
            field.clear();
            records << fields;
            fields.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (quoted || !field.isEmpty() || !fields.isEmpty())
        fuzz::Fail("report does not end with a whole record");
    return records;
}

qsizetype CountReported(const Risk& risk)
{
    qsizetype count = risk.Report ? 1 : 0;
    for (const auto& subrisk : risk.Subrisks())
        count += CountReported(*subrisk);
    return count;
}

QString HtmlPage(const Risk& risk, const HtmlReportOptions& options)
{
    return MakeHtmlReport(risk, QStringLiteral("/tmp/report.html"), options);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArrayView bytes = fuzz::Bytes(data, size);
    Profile profile;
    const ParseResult parsed = fuzz::Parse(bytes, profile);
    if (!parsed.Error.isEmpty() || !parsed.ParsedRisk)
        return 0;
    Risk& root = *parsed.ParsedRisk;

    // The selection and the property columns vary with the input, deterministically.
    const unsigned seed = unsigned(size) * 2654435761u;
    ReportCriteria criteria;
    criteria.Depth = int(seed % 5) - 1;
    criteria.ByCriteria = (seed >> 3) & 1;
    criteria.Comparison = int((seed >> 4) % ComparisonCount);
    criteria.Percent = int((seed >> 8) % 101);
    criteria.ComparisonDate = QStringLiteral("01/06/2005");
    const QDate today(2005, 3, 1);
    PropertyFlags flags = AllPropertyFlags(true);
    for (int index = 0; index < PropertyFlagCount; ++index)
        flags[size_t(index)] = ((seed >> (index + 12)) & 3) != 0;

    MarkReportRisks(root, criteria, today);
    const QString csv = MakeCsvReport(root, flags);
    const QList<QStringList> records = ReadCsv(csv);
    if (records.size() != CountReported(root) + 1)
        fuzz::Fail("CSV record count");
    for (const QStringList& record : records) {
        if (record.size() != records.first().size())
            fuzz::Fail("CSV field count", record.join(u'|'));
    }

    HtmlReportOptions options;
    options.Title = QStringLiteral("Report");
    options.Criteria = criteria;
    options.Flags = flags;
    options.CurrencySymbol = QStringLiteral("$");
    options.GeneratedAt = QDateTime(today, QTime(12, 0));
    const QString page = HtmlPage(root, options);

    if (!bytes.contains('<'))
        return 0;
    QByteArray tamed = bytes.toByteArray();
    tamed.replace('<', '~');
    Profile tamedProfile;
    const ParseResult tamedParsed = fuzz::Parse(tamed, tamedProfile);
    if (!tamedParsed.Error.isEmpty() || !tamedParsed.ParsedRisk)
        fuzz::Fail("a file without \"<\" reads differently", tamedParsed.Error);
    MarkReportRisks(*tamedParsed.ParsedRisk, criteria, today);
    QString expected = page;
    expected.replace(QStringLiteral("&lt;"), QStringLiteral("~"));
    if (HtmlPage(*tamedParsed.ParsedRisk, options) != expected)
        fuzz::Fail("a \"<\" of the file reached the page unescaped");
    return 0;
}
