/*
 * Tests the risk-report code: choosing which risks a report covers, turning those risks into HTML
 * or CSV text, and writing that text to files. Most tests load one small fixture profile and mark
 * risks with MarkReportRisks or MarkRisksInScope. They then build the text with MakeHtmlReport or
 * MakeCsvReport, or write it with WriteHtmlReport or WriteCsvReport, so marking comes before every
 * report call. Golden tests compare whole files byte for byte with stored copies. Other tests pin
 * down escaping, links, the chosen encoding, number text, and the error text and leftovers of
 * failed writes.
 */
#include "FaultyTargets.h"
#include "FileSizeLimit.h"
#include "GeneratedProfile.h"
#include "TestFiles.h"
#include "model/Profile.h"
#include "profile/ProfileLoader.h"
#include "report/CsvReport.h"
#include "report/HtmlReport.h"
#include "report/ReportFiles.h"
#include "report/ReportSelection.h"
#include "util/NumberText.h"
#include "util/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace qrv;

// The QTest data columns hold these types, so they must be registered as metatypes before QFETCH
// can read them back.
Q_DECLARE_METATYPE(qrv::ReportCriteria)
Q_DECLARE_METATYPE(qrv::PropertyFlags)

namespace {

// The path is built from QRV_TEST_DATA, which is fixed at build time; the fixture profile and the
// golden reports live in its report subfolder.
const QString kData = QStringLiteral(QRV_TEST_DATA "/report");
// A fixed "today" keeps overdue choices independent of the clock.
const QDate kToday(1999, 6, 1);
// A fixed generation time keeps the timestamp written into HTML reports equal to the one in the
// golden files.
const QDateTime kGeneratedAt(QDate(1999, 6, 1), QTime(14, 5, 9));

// Clears the profile first so no earlier state mixes in, and sets CurrentProfileFile before
// loading. An empty returned string means the load succeeded; any error text fails the comparison
// here.
void LoadBoard(Profile& profile)
{
    profile.Reset();
    const QString path = kData + QStringLiteral("/Board.qrv");
    profile.CurrentProfileFile = path;
    QCOMPARE(LoadProfileFile(profile, path, nullptr, LoadEnvironment{}), QString());
}

// Walks the tree in pre-order, so names come out parent before children and in sibling order; for
// the fixture that is Board, Suppliers, Power, Water, Payroll. The callback's int argument is
// ignored.
QStringList ReportedNames(const Risk& top)
{
    QStringList names;
    ForEachPreOrder(top, [&names](const Risk& risk, int) {
        if (risk.Report)
            names << risk.Name();
    });
    return names;
}

// Starts with every property on and switches off the listed indices; for example {1, ..., 12}
// leaves only index 0 on. The indices are used as given, with no range check.
PropertyFlags FlagsWithout(std::initializer_list<int> cleared)
{
    PropertyFlags flags = AllPropertyFlags(true);
    for (int index : cleared)
        flags[size_t(index)] = false;
    return flags;
}

// Sets ByCriteria, so the manager and comparison filters apply on top of the depth. An empty
// manager name leaves that filter unused, as the "nothing chosen" row shows.
ReportCriteria Criteria(int depth, const QString& manager1, const QString& manager2, int comparison, int percent,
                        const QString& date = {})
{
    ReportCriteria criteria;
    criteria.Depth = depth;
    criteria.ByCriteria = true;
    criteria.Manager1 = manager1;
    criteria.Manager2 = manager2;
    criteria.Comparison = comparison;
    criteria.Percent = percent;
    criteria.ComparisonDate = date;
    return criteria;
}

// Sets only the depth and leaves ByCriteria at its default, so every risk within the depth is
// chosen. The rows show that -1 means all levels and 0 means the starting risk only.
ReportCriteria Scope(int depth)
{
    ReportCriteria criteria;
    criteria.Depth = depth;
    return criteria;
}

// These names carry ampersands, angle brackets, quotes, commas and an apostrophe, so the fixture
// exercises both HTML escaping and CSV quoting.
const QString kBoard = QStringLiteral("Board");
const QString kSuppliers = QStringLiteral("Suppliers & <Partners>");
const QString kPower = QStringLiteral("Power, \"mains\"");
const QString kWater = QStringLiteral("Water");
const QString kPayroll = QStringLiteral("Payroll");
const QString kAnn = QStringLiteral("Ann \"Fixit\" O'Neil, Jr.");

} // namespace

class TestReports : public QObject {
    Q_OBJECT

private slots:
    // Making the C locale the default keeps any text formatted through a default QLocale the same
    // on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Values of the fixture: Board 16 (tolerable 20), Suppliers 33 (10, overdue since 01/03),
    // Power 100, Water 0, Payroll 0 (due 15/01, tolerable 0).
    void selection_data()
    {
        // Each row pairs criteria with the names expected to stay marked, in pre-order. Board has
        // the children Suppliers and Payroll, and Power and Water sit under Suppliers, which is
        // why depth 1 gives three names and depth 2 gives all five.
        QTest::addColumn<ReportCriteria>("criteria");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {kBoard, kSuppliers, kPower, kWater, kPayroll};
        QTest::newRow("all levels") << Scope(-1) << all;
        QTest::newRow("this risk only") << Scope(0) << QStringList{kBoard};
        QTest::newRow("immediate") << Scope(1) << QStringList{kBoard, kSuppliers, kPayroll};
        QTest::newRow("down to 2") << Scope(2) << all;
        QTest::newRow("criteria, nothing chosen") << Criteria(-1, {}, {}, CompareNone, 0) << all;
        // NotSetManager is matched as its own value and picks the risks that have no primary
        // manager.
        QTest::newRow("primary not set") << Criteria(-1, NotSetManager, {}, CompareNone, 0)
                                         << QStringList{kSuppliers, kWater};
        QTest::newRow("primary by name") << Criteria(-1, QStringLiteral("Jane Doe"), {}, CompareNone, 0)
                                         << QStringList{kBoard, kPayroll};
        // Manager names are matched case-sensitively, so the lowercase spelling picks nothing.
        QTest::newRow("name compared exactly") << Criteria(-1, QStringLiteral("jane doe"), {}, CompareNone, 0)
                                               << QStringList{};
        QTest::newRow("secondary by name") << Criteria(-1, {}, kAnn, CompareNone, 0) << QStringList{kSuppliers};
        // When both managers are given, both must match. Board has the name as primary only and
        // drops out, which leaves Payroll.
        QTest::newRow("both managers") << Criteria(-1, QStringLiteral("Jane Doe"), QStringLiteral("Jane Doe"),
                                                   CompareNone, 0)
                                       << QStringList{kPayroll};
        QTest::newRow("overdue") << Criteria(-1, {}, {}, CompareOverdue, 0) << QStringList{kSuppliers};
        // A value equal to the tolerable value counts as within: Payroll is 0 with tolerable 0 and
        // is kept, and Board is 16 against 20.
        QTest::newRow("within tolerance") << Criteria(-1, {}, {}, CompareWithinTolerance, 0)
                                          << QStringList{kBoard, kWater, kPayroll};
        QTest::newRow("above tolerance") << Criteria(-1, {}, {}, CompareAboveTolerance, 0)
                                         << QStringList{kSuppliers, kPower};
        // The due date is inclusive. Suppliers, overdue since 1 March, is chosen with 01/03/1999
        // but not with 28/02/1999.
        QTest::newRow("active due by the day") << Criteria(-1, {}, {}, CompareActiveDueBy, 0,
                                                           QStringLiteral("01/03/1999"))
                                               << QStringList{kSuppliers};
        QTest::newRow("active due by the day before")
            << Criteria(-1, {}, {}, CompareActiveDueBy, 0, QStringLiteral("28/02/1999")) << QStringList{};
        // Strict and non-strict comparisons differ only at the boundary. Suppliers at 33 fails
        // "greater than 33" but passes "at least 33", and Board at 16 fails "less than 16" but
        // passes "at most 16".
        QTest::newRow("greater than 33") << Criteria(-1, {}, {}, CompareGreater, 33) << QStringList{kPower};
        QTest::newRow("at least 33") << Criteria(-1, {}, {}, CompareGreaterOrEqual, 33)
                                     << QStringList{kSuppliers, kPower};
        QTest::newRow("less than 16") << Criteria(-1, {}, {}, CompareLess, 16) << QStringList{kWater, kPayroll};
        QTest::newRow("at most 16") << Criteria(-1, {}, {}, CompareLessOrEqual, 16)
                                    << QStringList{kBoard, kWater, kPayroll};
        // Criteria only look within the depth. Power is above tolerance as well, but it sits at
        // level 2, beyond depth 1.
        QTest::newRow("criteria within the depth") << Criteria(1, {}, {}, CompareAboveTolerance, 0)
                                                   << QStringList{kSuppliers};
        // A risk that passes is kept even when its parent fails: Power at 100 is over 50, while
        // Suppliers at 33 is not.
        QTest::newRow("kept child of a dropped parent") << Criteria(-1, {}, {}, CompareGreater, 50)
                                                        << QStringList{kPower};
    }
    void selection()
    {
        QFETCH(ReportCriteria, criteria);
        QFETCH(QStringList, expected);
        Profile profile;
        LoadBoard(profile);
        // Every flag starts set, so a risk the selection forgets shows up.
        ForEachPreOrderMutable(profile.RootRisk(), [](Risk& risk) { risk.Report = true; });
        // MarkReportRisks must clear flags as well as set them, since every risk outside the
        // expected list has to end up unmarked.
        MarkReportRisks(profile.RootRisk(), criteria, kToday);
        QCOMPARE(ReportedNames(profile.RootRisk()), expected);
    }

    void selectionBelowTheReportedRisk()
    {
        Profile profile;
        LoadBoard(profile);
        Risk& suppliers = *profile.RootRisk().SubriskAt(0);
        // The root is cleared first and marking then starts at Suppliers with depth 0. The result
        // shows that only Suppliers is reported and that the root's cleared flag is left as it is.
        profile.RootRisk().Report = false;
        MarkRisksInScope(suppliers, 0, 0);
        QCOMPARE(ReportedNames(profile.RootRisk()), QStringList{kSuppliers});
    }

    void golden_data()
    {
        // Each row names the format, the selection, the properties shown, the HTML title and the
        // golden file name. That name is also the name of the file written.
        QTest::addColumn<bool>("html");
        QTest::addColumn<ReportCriteria>("criteria");
        QTest::addColumn<PropertyFlags>("flags");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("html, everything") << true << Scope(-1) << AllPropertyFlags(true)
                                          << QStringLiteral("Risk 'Board'") << QStringLiteral("all.html");
        // The title carries markup characters, so the golden file fixes how the title is escaped.
        QTest::newRow("html, criteria") << true
                                        << Criteria(3, NotSetManager, kAnn, CompareGreaterOrEqual, 0)
                                        << FlagsWithout({0, 4, 5, 12})
                                        << QStringLiteral("<Board> & \"friends\"")
                                        << QStringLiteral("criteria.html");
        QTest::newRow("html, nothing but names") << true << Criteria(1, {}, {}, CompareActiveDueBy, 0,
                                                                     QStringLiteral("01/03/1999"))
                                                 << AllPropertyFlags(false) << QStringLiteral("Due")
                                                 << QStringLiteral("names.html");
        // CSV rows pass an empty title because WriteCsvReport takes only the flags.
        QTest::newRow("csv, everything") << false << Scope(-1) << AllPropertyFlags(true) << QString()
                                         << QStringLiteral("all.csv");
        QTest::newRow("csv, nothing but names") << false << Criteria(-1, {}, {}, CompareLessOrEqual, 50)
                                                << AllPropertyFlags(false) << QString()
                                                << QStringLiteral("names.csv");
    }
    void golden()
    {
        QFETCH(bool, html);
        QFETCH(ReportCriteria, criteria);
        QFETCH(PropertyFlags, flags);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        Profile profile;
        LoadBoard(profile);
        // Marking uses the same criteria the HTML options carry, so the selection and the criteria
        // printed on the page agree.
        MarkReportRisks(profile.RootRisk(), criteria, kToday);
        QTemporaryDir folder;
        const QString path = folder.filePath(expected);
        QString error;
        if (html) {
            HtmlReportOptions options;
            options.Title = title;
            options.Criteria = criteria;
            options.Flags = flags;
            options.CurrencySymbol = QStringLiteral("£");
            options.GeneratedAt = kGeneratedAt;
            // The footer names the file: the golden file was made at this path.
            error = WriteHtmlReport(path, profile.RootRisk(), options);
            QCOMPARE(error, QString());
            QString text = DecodeText(ReadBytes(path));
            // The temporary folder differs on each run, so its path is swapped for /reports/<name>
            // and the file is rewritten through EncodeText before the comparison.
            text.replace(path, QStringLiteral("/reports/") + expected);
            QVERIFY(WriteBytes(path, EncodeText(text)));
        } else {
            error = WriteCsvReport(path, profile.RootRisk(), flags);
            QCOMPARE(error, QString());
        }
        const QString goldenPath = kData + u'/' + expected;
        // When QRV_WRITE_GOLDEN is set, the fresh output is copied over the golden file before the
        // comparison, so that run matches by construction.
        if (qEnvironmentVariableIsSet("QRV_WRITE_GOLDEN"))
            QVERIFY(WriteBytes(goldenPath, ReadBytes(path)));
        const QByteArray actual = ReadBytes(path);
        const QByteArray wanted = ReadBytes(goldenPath);
        // On a mismatch, comparing line by line makes the failure show the first differing line
        // rather than two whole files. value() gives an empty array past the end of the shorter
        // list, so an extra or a missing line also fails here.
        if (actual != wanted) {
            const QList<QByteArray> a = actual.split('\n');
            const QList<QByteArray> w = wanted.split('\n');
            for (qsizetype i = 0; i < std::max(a.size(), w.size()); ++i)
                QCOMPARE(a.value(i), w.value(i));
        }
        // The byte comparison is the actual check and also covers the case where the files already
        // match.
        QCOMPARE(actual, wanted);
    }

    void escapingAndLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        // MakeLink makes an anchor only for http, https, ftp, mailto and file addresses, matching
        // the scheme without regard to case. It escapes & and " in both the attribute and the link
        // text.
        QTest::newRow("http") << QStringLiteral("http://a.example/?x=1&y=2")
                              << QStringLiteral("<A HREF=\"http://a.example/?x=1&amp;y=2\">http://a.example/?x=1&amp;y=2</A>");
        QTest::newRow("capital scheme") << QStringLiteral("HTTPS://a.example")
                                        << QStringLiteral("<A HREF=\"HTTPS://a.example\">HTTPS://a.example</A>");
        QTest::newRow("ftp") << QStringLiteral("ftp://f.example") << QStringLiteral("<A HREF=\"ftp://f.example\">ftp://f.example</A>");
        QTest::newRow("mailto") << QStringLiteral("mailto:x@y.example") << QStringLiteral("<A HREF=\"mailto:x@y.example\">mailto:x@y.example</A>");
        QTest::newRow("file") << QStringLiteral("file:///srv/a.doc") << QStringLiteral("<A HREF=\"file:///srv/a.doc\">file:///srv/a.doc</A>");
        // The escaped quote cannot close the HREF attribute, so the rest stays part of the
        // address.
        QTest::newRow("quote ends no attribute")
            << QStringLiteral("http://a.example/\" onmouseover=\"x")
            << QStringLiteral("<A HREF=\"http://a.example/&quot; onmouseover=&quot;x\">http://a.example/&quot; "
                              "onmouseover=&quot;x</A>");
        // Other schemes, a leading blank and addresses with no scheme come back as escaped text
        // with no anchor.
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("blank before scheme") << QStringLiteral(" javascript:alert('<b>')")
                                             << QStringLiteral(" javascript:alert('&lt;b&gt;')");
        QTest::newRow("data") << QStringLiteral("data:text/html,<script>") << QStringLiteral("data:text/html,&lt;script&gt;");
        QTest::newRow("no scheme") << QStringLiteral("www.example.com") << QStringLiteral("www.example.com");
        // ESC, BEL and NUL are removed while TAB is kept, both in the attribute and in the text.
        QTest::newRow("control characters dropped")
            << QStringLiteral("http://a.example/\x1b[2J\x07\x00x\ty")
            << QStringLiteral("<A HREF=\"http://a.example/[2Jx\ty\">http://a.example/[2Jx\ty</A>");
    }
    void escapingAndLinks()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(MakeLink(address), expected);
    }

    void csvDoublesQuotes()
    {
        Profile profile;
        Risk& risk = profile.CreateRisk(QStringLiteral("Say \"hi\""), profile.RootRisk());
        risk.Nature() = QStringLiteral("\"");
        risk.Report = true;
        // With only index 0 on, the line holds the name path, the value and the nature. Each
        // embedded quote is doubled and the whole field is quoted, so a lone quote becomes four
        // quote characters.
        const QString text = MakeCsvReport(risk, FlagsWithout({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        // Index 0 of the split is the header, so value(1) is the first data line; rows end with
        // CRLF.
        QCOMPARE(text.split(QStringLiteral("\r\n")).value(1),
                 QStringLiteral("\"Entity Risks \\ Say \"\"hi\"\"\",100,\"\"\"\""));
    }

    // Every text field stays one field on one line, and a spreadsheet never takes it for a formula.
    void csvTextFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nature");
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("line");
        // Text fields are always quoted while the number stays bare, and an empty manager gives an
        // empty unquoted field.
        QTest::newRow("comma and quote") << QStringLiteral("A, B") << QStringLiteral("say \"x\"") << QString()
                                         << QStringLiteral("\"A, B\",100,\"say \"\"x\"\"\",,");
        // A field that begins with =, +, -, @ or TAB gets a leading apostrophe inside the quotes,
        // so spreadsheets read it as text.
        QTest::newRow("equals") << QStringLiteral("=10*10") << QStringLiteral("=HYPERLINK(\"http://x.example\")")
                                << QStringLiteral("=A1")
                                << QStringLiteral("\"'=10*10\",100,\"'=HYPERLINK(\"\"http://x.example\"\")\",\"'=A1\",");
        QTest::newRow("plus, minus, at") << QStringLiteral("+1") << QStringLiteral("-1") << QStringLiteral("@SUM(A1)")
                                         << QStringLiteral("\"'+1\",100,\"'-1\",\"'@SUM(A1)\",");
        QTest::newRow("tab") << QStringLiteral("\tx") << QStringLiteral("x\ty") << QString()
                             << QStringLiteral("\"'\tx\",100,\"x\ty\",,");
        // These characters only matter at the start of a field; further in they are left alone.
        QTest::newRow("inside only") << QStringLiteral("a=b-c") << QStringLiteral("1+1") << QStringLiteral("x@y")
                                     << QStringLiteral("\"a=b-c\",100,\"1+1\",\"x@y\",");
        // CR becomes a space and LF is dropped, so CRLF becomes one space. "one\r\ntwo" gives "one
        // two", and a lone LF inside a word joins its two halves.
        QTest::newRow("line breaks") << QStringLiteral("A\rB\nC") << QStringLiteral("one\r\ntwo")
                                     << QStringLiteral("Jo\nnes")
                                     << QStringLiteral("\"A BC\",100,\"one two\",\"Jones\",");
        // The apostrophe is also added when the field starts with a line break. "\r=1" becomes "'
        // =1", and "\n=1" becomes "'=1" because the LF is removed.
        QTest::newRow("line break first") << QStringLiteral("\r=1") << QStringLiteral("\n=1") << QStringLiteral("\r\n-2")
                                          << QStringLiteral("\"' =1\",100,\"'=1\",\"' -2\",");
    }
    void csvTextFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, nature);
        QFETCH(QString, manager);
        QFETCH(QString, line);
        Profile profile;
        Risk& risk = profile.RootRisk();
        risk.Name() = name;
        risk.Nature() = nature;
        // Only the first manager is set, so the second manager column stays empty in every row.
        risk.SetManager(1, manager);
        risk.Report = true;
        // Clearing every index except 0 and 10 leaves the five columns named in the expected
        // header.
        const QString text = MakeCsvReport(risk, FlagsWithout({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}));
        QCOMPARE(text, QStringLiteral("Name,Risk Value,Definition,Manager 1,Manager 2\r\n") + line +
                           QStringLiteral("\r\n"));
    }

    // The page names the encoding its bytes are in, and carries no control characters but TAB,
    // CR and LF.
    void htmlDeclaresItsEncoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("charset");
        // Windows-1252 is chosen when every character fits, the euro sign included; Omega does not
        // fit, so UTF-8 is used.
        QTest::newRow("ASCII") << QStringLiteral("Plain") << QStringLiteral("windows-1252");
        QTest::newRow("Windows-1252") << QStringLiteral("Caf\u00E9 \u20AC") << QStringLiteral("windows-1252");
        QTest::newRow("beyond Windows-1252") << QStringLiteral("\u03A9mega") << QStringLiteral("UTF-8");
        // Written as Windows-1252 bytes, these two characters would form a valid UTF-8 sequence,
        // so UTF-8 is chosen to keep the text from being misread.
        QTest::newRow("would read as UTF-8") << QStringLiteral("Caf\u00C3\u00A9") << QStringLiteral("UTF-8");
    }
    void htmlDeclaresItsEncoding()
    {
        QFETCH(QString, name);
        QFETCH(QString, charset);
        Profile profile;
        // Escape and bell sequences go into the name and the title, and SOH and vertical tab go
        // into a subrisk. The test checks that these control characters are stripped while TAB and
        // the visible characters around them stay.
        profile.RootRisk().Name() = name + QStringLiteral("\x1b]0;title\x07\x1b[31m");
        profile.CreateRisk(QStringLiteral("Sub\x01risk"), profile.RootRisk()).Nature() = QStringLiteral("a\x0b\tb");
        MarkRisksInScope(profile.RootRisk(), -1, 0);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("r.html"));
        HtmlReportOptions options;
        options.Title = QStringLiteral("T\x1b[2J");
        QCOMPARE(WriteHtmlReport(path, profile.RootRisk(), options), QString());
        const QByteArray bytes = ReadBytes(path);
        // UTF-8 output starts with a byte-order mark, and Windows-1252 output has none.
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), charset == u"UTF-8");
        const QString page = DecodeText(bytes);
        const QString meta = QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=") +
                             charset + QStringLiteral("\">");
        QCOMPARE(page.count(QStringLiteral("<META ")), 1);
        // Exactly one META tag names the charset, placed directly after <HEAD> and before <TITLE>.
        QVERIFY(page.contains(QStringLiteral("<HEAD>\r\n") + meta + QStringLiteral("\r\n<TITLE>")));
        // The file must hold exactly the encoded in-memory report, so writing adds nothing of its
        // own.
        QVERIFY(bytes == EncodeText(MakeHtmlReport(profile.RootRisk(), path, options)));
        for (QChar c : page)
            QVERIFY2(c >= u' ' || c == u'\t' || c == u'\r' || c == u'\n', qPrintable(QString::number(c.unicode())));
        QVERIFY(page.contains(name + QStringLiteral("]0;title[31m")));
        QVERIFY(page.contains(QStringLiteral("a\tb")));
        QVERIFY(page.contains(QStringLiteral("Subrisk")));
    }

    // Written piece by piece, the file holds exactly what the program's encoder makes of the
    // whole text: Windows-1252 when it fits and cannot be misread as UTF-8, else UTF-8 with a mark.
    void encodedAsTheWholeText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("risks");
        QTest::newRow("plain") << QStringLiteral("Plain") << 5;
        QTest::newRow("euro fits") << QStringLiteral("Cost \u20AC") << 5;
        QTest::newRow("omega does not fit") << QStringLiteral("\u03A9 risk") << 5;
        QTest::newRow("reads as UTF-8") << QStringLiteral("Caf\u00C3\u00A9") << 5;
        // With 3000 risks the report is written in many pieces. Because the special name comes
        // only at the end, an encoding fixed from the first pieces would differ from the one the
        // whole text calls for.
        QTest::newRow("many pieces") << QStringLiteral("Large") << 3000;
        QTest::newRow("many pieces, omega last") << QStringLiteral("\u03A9") << 3000;
        QTest::newRow("many pieces, reads as UTF-8 last") << QStringLiteral("Caf\u00C3\u00A9") << 3000;
    }
    void encodedAsTheWholeText()
    {
        QFETCH(QString, name);
        QFETCH(int, risks);
        Profile profile;
        FillGeneratedProfile(profile, risks);
        // The special name on the last risk, so earlier pieces were already encoded.
        Risk* last = &profile.RootRisk();
        while (last->HasSubrisks())
            last = last->SubriskAt(last->SubriskCount() - 1);
        last->Name() = name;
        MarkRisksInScope(profile.RootRisk(), -1, 0);
        QTemporaryDir folder;
        const QString html = folder.filePath(QStringLiteral("r.html"));
        const QString csv = folder.filePath(QStringLiteral("r.csv"));
        HtmlReportOptions options;
        options.CurrencySymbol = QStringLiteral("$");
        QCOMPARE(WriteHtmlReport(html, profile.RootRisk(), options), QString());
        QCOMPARE(WriteCsvReport(csv, profile.RootRisk(), AllPropertyFlags(true)), QString());
        // Each file must equal EncodeText of the whole report, so the encoding used is the one the
        // full text calls for.
        QVERIFY(ReadBytes(html) == EncodeText(MakeHtmlReport(profile.RootRisk(), html, options)));
        QVERIFY(ReadBytes(csv) == EncodeText(MakeCsvReport(profile.RootRisk(), AllPropertyFlags(true))));
        QVERIFY(DecodeText(ReadBytes(csv)).contains(name));
        QVERIFY(DecodeText(ReadBytes(html)).contains(name));
    }

    void numbersAsTheProgramWritesThem_data()
    {
        QTest::addColumn<double>("value");
        // The values include negative zero, fractions, magnitudes on either side of 1e15, a tiny
        // value and one with many digits, so ReportNumber is checked against NumberToText across
        // formats.
        for (double value : {0.0, -0.0, 1.0, -80.0, 2500.0, 1234.5, 0.1, -0.25, 1e14, 999999999999999.0, 1e15, -1e15,
                             1e20, 1e-5, 123456789.125})
            QTest::newRow(qPrintable(QString::number(value, 'g', 17))) << value;
    }
    void numbersAsTheProgramWritesThem()
    {
        QFETCH(double, value);
        QCOMPARE(ReportNumber(value), NumberToText(value));
    }

    void defaultReportPath()
    {
        // The default name is the date as yyyyMMdd plus .html, inside the given folder.
        QCOMPARE(DefaultReportPath(QStringLiteral("/d/Reports"), QDate(1999, 3, 31)),
                 QStringLiteral("/d/Reports/19990331.html"));
    }

    void sameFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("a.qrv"));
        QVERIFY(WriteBytes(path, "x"));
        const QString link = folder.filePath(QStringLiteral("b.qrv"));
        QVERIFY(QFile::link(path, link));
        // IsSameFile follows the symlink and resolves "." in a path. A name that differs only in
        // case is a different file, and an empty path matches nothing.
        QVERIFY(IsSameFile(path, link));
        QVERIFY(IsSameFile(path, folder.path() + QStringLiteral("/./a.qrv")));
        QVERIFY(!IsSameFile(path, folder.filePath(QStringLiteral("A.qrv"))));
        QVERIFY(!IsSameFile(path, QString()));
    }

    // A report that cannot be written says why and leaves any older report of that name alone.
    void failedWrites_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("folder in the way") << QStringLiteral("folder") << true << QStringLiteral("Error 75:\r");
        QTest::newRow("missing folder") << QStringLiteral("missing/r.html") << true << QStringLiteral("Error 76:\r");
        QTest::newRow("read-only folder") << QStringLiteral("locked/r.html") << true << QStringLiteral("Error 70:\r");
        QTest::newRow("csv, folder in the way") << QStringLiteral("folder") << false << QStringLiteral("Error 75:\r");
        QTest::newRow("csv, missing folder") << QStringLiteral("missing/r.csv") << false << QStringLiteral("Error 76:\r");
        QTest::newRow("html, a pipe") << QStringLiteral("pipe") << true
                                      << QStringLiteral("Error 75:\rNot a regular ");
        QTest::newRow("csv, link to a full device") << QStringLiteral("full-link") << false
                                                    << QStringLiteral("Error 75:\rNot a regular ");
    }
    void failedWrites()
    {
        QFETCH(QString, where);
        QFETCH(bool, html);
        QFETCH(QString, expectedStart);
        // Root ignores the folder's permission bits, so the write would succeed and the row could
        // not test a refusal.
        if (where.startsWith(u"locked") && geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("locked")));
        // A named pipe gives a path that exists but is not a regular file.
        QVERIFY(MakePipe(folder.filePath(QStringLiteral("pipe"))));
        QStringList entries{QStringLiteral("folder"), QStringLiteral("locked"), QStringLiteral("pipe")};
        // The device node and a relative link to it are made only when the user may create device
        // nodes. The list is re-sorted because the added names fall between the others in
        // entryList's name order.
        if (MakeFullDevice(folder.filePath(QStringLiteral("full")))) {
            QVERIFY(QFile::link(QStringLiteral("full"), folder.filePath(QStringLiteral("full-link"))));
            entries << QStringLiteral("full") << QStringLiteral("full-link");
            entries.sort();
        } else if (where.startsWith(u"full")) {
            QSKIP("this user may not make device nodes");
        }
        // The older report is written before the folder is locked, so the failed write has an
        // existing file it must leave untouched.
        const QString old = folder.filePath(QStringLiteral("locked/r.html"));
        QVERIFY(WriteBytes(old, "old report"));
        // Owner read and execute with no write permission: files in the folder can be read, but
        // none can be created or replaced.
        QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                                      QFile::ReadOwner | QFile::ExeOwner));
        Profile profile;
        LoadBoard(profile);
        MarkRisksInScope(profile.RootRisk(), -1, 0);
        const QString path = folder.filePath(where);
        const QString error = html ? WriteHtmlReport(path, profile.RootRisk(), HtmlReportOptions{})
                                   : WriteCsvReport(path, profile.RootRisk(), AllPropertyFlags(true));
        // Write permission is restored before any check, so a failing check does not leave a
        // folder the temporary directory cannot remove.
        QFile::setPermissions(folder.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner |
                                                                           QFile::ExeOwner);
        // Each error starts with "Error N:" and a CR, and the size check requires a message after
        // that prefix.
        QVERIFY2(error.startsWith(expectedStart), qPrintable(error));
        QVERIFY(error.size() > expectedStart.size());
        QCOMPARE(ReadBytes(old), QByteArray("old report"));
        QCOMPARE(QDir(folder.filePath(QStringLiteral("locked"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("r.html")});
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("folder"))).isDir());
        // The special entries stay what they were; none was replaced by a regular file.
        for (const char* special : {"pipe", "full", "full-link"})
            QVERIFY2(!QFileInfo(folder.filePath(QString::fromLatin1(special))).isFile(), special);
        // Nothing half-written stays behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 entries);
    }

    // A full device (here a file-size limit) fails the write and keeps the older report intact.
    void fullDevice_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<int>("risks");
        QTest::addColumn<bool>("nothingFits"); // else half of the report fits
        QTest::newRow("html, small") << true << 5 << false;
        QTest::newRow("html, large") << true << 400 << false;
        QTest::newRow("csv, large") << false << 400 << false;
        QTest::newRow("csv, small") << false << 5 << false;
        QTest::newRow("html, no byte fits") << true << 5 << true;
        QTest::newRow("csv, no byte fits") << false << 5 << true;
    }
    void fullDevice()
    {
        QFETCH(bool, html);
        QFETCH(int, risks);
        QFETCH(bool, nothingFits);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("r.out"));
        QVERIFY(WriteBytes(path, "old report"));
        Profile profile;
        FillGeneratedProfile(profile, risks);
        MarkRisksInScope(profile.RootRisk(), -1, 0);
        // The limit is derived from the report text's length in characters. Half of it cuts the
        // write partway through, and 0 lets no byte through.
        const qsizetype size = html ? MakeHtmlReport(profile.RootRisk(), path, HtmlReportOptions{}).size()
                                    : MakeCsvReport(profile.RootRisk(), AllPropertyFlags(true)).size();
        QString error;
        {
            // The limit lives only in this block, so it is lifted before the checks below run;
            // Active() confirms it took effect.
            FileSizeLimit limit(nothingFits ? 0 : rlim_t(size / 2));
            QVERIFY(limit.Active());
            error = html ? WriteHtmlReport(path, profile.RootRisk(), HtmlReportOptions{})
                         : WriteCsvReport(path, profile.RootRisk(), AllPropertyFlags(true));
        }
        // Both formats must report this exact error text when they hit the limit.
        QCOMPARE(error, QStringLiteral("Error 57:\rFile too large"));
        // The older report keeps its bytes exactly as they were written before the attempt.
        QCOMPARE(ReadBytes(path), QByteArray("old report"));
        // Nothing half-written stays behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.out")});
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestReports)
#include "TestReports.moc"
