/*
 * Runs the command-line tool's rank and check commands through Cli and compares the exit status,
 * standard output and standard error with exact expected text or parsed JSON. WriteSketch turns a
 * sketch into a profile file in the test's temporary folder, using a clock fixed on 01/06/1999,
 * and returns its path, or an empty string when the write fails. initTestCase writes the Floors
 * profile once. rankText, rankJson and rankOptions all read that shared path, so QtTest's rule of
 * running initTestCase first is what they depend on. checkTextAndJson and exitStatuses write their
 * own small profiles.
 */
#include "CliRun.h"
#include "SketchedProfile.h"
#include "profile/ProfileWriter.h"
#include "util/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qrv;

namespace {

// Turns UTF-8 literals into a QStringList in the given order, so data rows and expected JSON key
// lists can be written as plain C strings.
QStringList Args(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// B = floor(200/3) = 66; Top = floor((100 x 29 + 66 x 71) / 100) = 75. Without A the top risk is
// floor(4686/100) = 46 (29 points), without B1 or B2 52 (23 points), without B 29 (46 points).
// A has 400 left to spend: 29 / 400 x 1000 = 72.5. The top risk is named after the file.
const char* const kFloors = "staff: Ann\n"
                            "Top 1 1 tol=100 m1=Ann\n"
                            " A 29 1 tol=20 m1=Ann due=01/07/1999 budget=500 actual=100\n"
                            " B 71 1 m1=Ann\n"
                            "  B1 1 1 tol=50 m1=Ann due=31/05/1999\n"
                            "  B2 1 1 m1=Ann budget=1000\n"
                            "  B3 1 0 m1=Ann";

} // namespace

// Each private slot is a QtTest case. A slot ending in _data fills the table that the slot of the
// same name without it then runs once per row.
class TestCliAnalysis : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rankText();
    void rankJson();
    void rankOptions_data();
    void rankOptions();
    void checkTextAndJson();
    void exitStatuses_data();
    void exitStatuses();

private:
    QString WriteSketch(const QString& fileName, const QString& sketch);
    // Removed with its contents when the test object is destroyed, so every profile written here
    // lasts for the whole run and no longer.
    QTemporaryDir folder_;
    // Path of the Floors profile. It stays empty until initTestCase has written the file.
    QString floors_;
};

// Fills a fresh profile from the sketch and writes it under the temporary folder with every
// property flag set. A failure comes back as an empty path rather than as the error text, so
// callers check the result with isEmpty.
QString TestCliAnalysis::WriteSketch(const QString& fileName, const QString& sketch)
{
    Profile profile;
    SketchProfile(profile, sketch);
    const QString path = folder_.filePath(fileName);
    // A fixed date keeps the written file from depending on the day the test runs.
    const FixedClock clock(QDate(1999, 6, 1));
    const QString error =
        WriteProfileFile(path, profile, profile.RootRisk(), true, AllPropertyFlags(true), clock, nullptr);
    return error.isEmpty() ? path : QString();
}

void TestCliAnalysis::initTestCase()
{
    // A failure here ends the whole run, since every rank case needs the Floors file.
    QVERIFY(folder_.isValid());
    floors_ = WriteSketch(QStringLiteral("Floors.qrv"), QString::fromUtf8(kFloors));
    QVERIFY(!floors_.isEmpty());
}

void TestCliAnalysis::rankText()
{
    // --today pins the date used for the Overdue column. B1, due 31/05/1999, is overdue on
    // 01/06/1999, and A, due 01/07/1999, is not. Only leaves are ranked by default, and B3 does
    // not appear in the ranking.
    const Run run = Cli(QStringList{QStringLiteral("rank"), floors_, QStringLiteral("--today"), QStringLiteral("01/06/1999")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    // Equal points keep display order: B1 before B2.
    const QString expected = QStringLiteral(
        "Rank  Points removed  Value  Tolerable  Primary manager  Due date    Overdue  Left to spend  "
        "Points per 1,000 left  Risk\n"
        "   1              29   100%        20%  Ann              01/07/1999  no                 400                  "
        "72.50  Floors \\ A\n"
        "   2              23   100%        50%  Ann              31/05/1999  yes                  0                  "
        "    -  Floors \\ B \\ B1\n"
        "   3              23   100%       100%  Ann              -           no                1000                  "
        "23.00  Floors \\ B \\ B2\n");
    // B1 has no budget, so 0 is left and its points per 1,000 show as a dash. B2 has 1000 left, so
    // its 23 points give 23.00.
    QCOMPARE(run.out, expected);
}

void TestCliAnalysis::rankJson()
{
    // --branches ranks the branch B beside the leaves. That gives four rows ordered by points
    // removed: B 46, A 29, B1 23, B2 23.
    const Run run = Cli(QStringList{QStringLiteral("rank"), floors_, QStringLiteral("--json"), QStringLiteral("--branches"),
                                    QStringLiteral("--today"), QStringLiteral("01/06/1999")});
    QCOMPARE(run.status, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray rows = document.array();
    QCOMPARE(rows.size(), 4);
    // QJsonObject keeps its keys sorted, so keys() is compared with this alphabetical list. Each
    // row must carry exactly these ten keys, null ones included.
    const QStringList keys = Args({"AmountLeft", "DueDate", "IsLeaf", "Manager1", "Overdue", "PointsPer1000Left",
                                   "PointsRemoved", "Risk", "TolerableRisk", "Value"});
    for (const QJsonValue& row : rows)
        QCOMPARE(row.toObject().keys(), keys);
    const QJsonObject b = rows[0].toObject();
    QCOMPARE(b.value(QStringLiteral("Risk")).toString(), QStringLiteral("Floors \\ B"));
    QCOMPARE(b.value(QStringLiteral("PointsRemoved")).toInteger(), 46);
    QCOMPARE(b.value(QStringLiteral("Value")).toInteger(), 66);
    QCOMPARE(b.value(QStringLiteral("IsLeaf")).toBool(), false);
    // The 1000 left here matches B2's budget, the only one under B, so 46 points over 1000 left
    // gives 46.
    QCOMPARE(b.value(QStringLiteral("AmountLeft")).toDouble(), 1000.0);
    QCOMPARE(b.value(QStringLiteral("PointsPer1000Left")).toDouble(), 46.0);
    const QJsonObject b1 = rows[2].toObject();
    QCOMPARE(b1.value(QStringLiteral("Risk")).toString(), QStringLiteral("Floors \\ B \\ B1"));
    QCOMPARE(b1.value(QStringLiteral("TolerableRisk")).toInteger(), 50);
    QCOMPARE(b1.value(QStringLiteral("Manager1")).toString(), QStringLiteral("Ann"));
    QCOMPARE(b1.value(QStringLiteral("DueDate")).toString(), QStringLiteral("31/05/1999"));
    QCOMPARE(b1.value(QStringLiteral("Overdue")).toBool(), true);
    // Nothing left to spend gives a JSON null where the text table shows a dash.
    QVERIFY(b1.value(QStringLiteral("PointsPer1000Left")).isNull());
    QCOMPARE(b1.value(QStringLiteral("IsLeaf")).toBool(), true);
    // Row 1 is A: 29 points over 400 left.
    QCOMPARE(rows[1].toObject().value(QStringLiteral("PointsPer1000Left")).toDouble(), 72.5);
}

// The rows pass no --today, so only names and their order are checked, not dates.
void TestCliAnalysis::rankOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("risks"); // expected full names, in rank order
    // With no option only leaves are ranked: the same three as in rankText.
    QTest::newRow("leaves") << QStringList() << Args({"Floors \\ A", "Floors \\ B \\ B1", "Floors \\ B \\ B2"});
    QTest::newRow("top 2") << Args({"--top", "2"}) << Args({"Floors \\ A", "Floors \\ B \\ B1"});
    QTest::newRow("branches") << Args({"--branches"})
                              << Args({"Floors \\ B", "Floors \\ A", "Floors \\ B \\ B1", "Floors \\ B \\ B2"});
    // --risk limits the ranking to the named risk's subtree. Without --branches the named branch
    // itself is left out. With it, the branch ranks first, and --top 1 keeps only that branch.
    QTest::newRow("within B") << Args({"--risk", "Floors \\ B"}) << Args({"Floors \\ B \\ B1", "Floors \\ B \\ B2"});
    QTest::newRow("within B, branches, top 1")
        << Args({"--risk", "Floors \\ B", "--branches", "--top", "1"}) << Args({"Floors \\ B"});
}

void TestCliAnalysis::rankOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, risks);
    // Options go after the fixed command, path and --json, so every row is read as JSON.
    const Run run = Cli(QStringList{QStringLiteral("rank"), floors_, QStringLiteral("--json")} + options);
    QCOMPARE(run.status, 0);
    // Only the Risk of each row is collected, in output order, so both which risks appear and
    // their ranking are checked.
    QStringList found;
    for (const QJsonValue& row : QJsonDocument::fromJson(run.out.toUtf8()).array())
        found << row.toObject().value(QStringLiteral("Risk")).toString();
    QCOMPARE(found, risks);
}

void TestCliAnalysis::checkTextAndJson()
{
    // A is above its tolerable level past its due date and names Zed, who is not on the staff. B's
    // subrisk weights sum to 0, and B is eliminated while it has a subrisk.
    const QString path = WriteSketch(QStringLiteral("Findings.qrv"),
                                     QStringLiteral("staff: Ann\nTop 1 1 m1=Ann\n A 1 1 tol=10 due=01/01/1999 m1=Zed\n"
                                                    " B 0 0\n  B1 0 1 m1=Ann\n"));
    const Run text = Cli(QStringList{QStringLiteral("check"), path, QStringLiteral("--today"), QStringLiteral("01/06/1999")});
    // Status 3 reports that findings were made, not that the command failed. exitStatuses shows
    // that warnings alone give it too.
    QCOMPARE(text.status, 3);
    // Each line gives the level, the kind and the full risk name, and a final line counts problems
    // and warnings.
    QCOMPARE(text.out,
             QStringLiteral("problem  overdue            Findings \\ A: The risk is above its tolerable level and its due "
                            "date 01/01/1999 has passed.\n"
                            "problem  unknown-manager    Findings \\ A: The primary manager 'Zed' is not in the staff "
                            "file, so it is shown as (not set).\n"
                            "problem  zero-weights       Findings \\ B: The weights of its subrisks sum to 0, so the risk "
                            "counts 0 whatever they hold.\n"
                            "warning  eliminated-branch  Findings \\ B: The risk is marked eliminated, which changes "
                            "nothing in its value because it has subrisks.\n"
                            "3 problems, 1 warning\n"));
    const Run json = Cli(QStringList{QStringLiteral("check"), path, QStringLiteral("--json"), QStringLiteral("--today"),
                                     QStringLiteral("01/06/1999")});
    QCOMPARE(json.status, 3);
    const QJsonArray findings = QJsonDocument::fromJson(json.out.toUtf8()).array();
    // The JSON holds the same four findings in the same order, each with exactly these four sorted
    // keys.
    QCOMPARE(findings.size(), 4);
    for (const QJsonValue& finding : findings)
        QCOMPARE(finding.toObject().keys(), Args({"Kind", "Level", "Risk", "Text"}));
    const QJsonObject last = findings[3].toObject();
    QCOMPARE(last.value(QStringLiteral("Level")).toString(), QStringLiteral("warning"));
    QCOMPARE(last.value(QStringLiteral("Kind")).toString(), QStringLiteral("eliminated-branch"));
    QCOMPARE(last.value(QStringLiteral("Risk")).toString(), QStringLiteral("Findings \\ B"));
    QCOMPARE(findings[0].toObject().value(QStringLiteral("Level")).toString(), QStringLiteral("problem"));
}

void TestCliAnalysis::exitStatuses_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the healthy profile, "!" for one with a warning
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errStart");
    // With nothing found, check exits 0. The text form prints No findings, and the JSON form
    // prints an empty array over two lines.
    QTest::newRow("check, nothing found") << Args({"check", "@"}) << 0 << QStringLiteral("No findings\n") << QString();
    QTest::newRow("check, nothing found, json") << Args({"check", "@", "--json"}) << 0 << QStringLiteral("[\n]\n")
                                                << QString();
    // A warning alone still gives status 3.
    QTest::newRow("check, warnings only")
        << Args({"check", "!"}) << 3
        << QStringLiteral("warning  eliminated-branch  Warned \\ A: The risk is marked eliminated, which changes nothing "
                          "in its value because it has subrisks.\n0 problems, 1 warning\n")
        << QString();
    // Only the start of standard error is compared, since the message goes on with the path.
    QTest::newRow("check, unreadable") << Args({"check", "/no/such/profile.qrv"}) << 1 << QString()
                                       << QStringLiteral("quorvane-cli: Error 53: Could not open file '");
    QTest::newRow("rank, unreadable") << Args({"rank", "/no/such/profile.qrv"}) << 1 << QString()
                                      << QStringLiteral("quorvane-cli: Error 53: Could not open file '");
    // A --risk that names no risk fails while running, with status 1. Bad option values below are
    // usage errors, with status 2.
    QTest::newRow("rank, no such risk") << Args({"rank", "@", "--risk", "Healthy \\ Nothing"}) << 1 << QString()
                                        << QStringLiteral("quorvane-cli: No risk is selected\n");
    // --top takes a whole number above 0, so both 0 and text are refused.
    QTest::newRow("rank, top 0") << Args({"rank", "@", "--top", "0"}) << 2 << QString()
                                 << QStringLiteral("quorvane-cli: --top needs a whole number above 0\n");
    QTest::newRow("rank, top not a number") << Args({"rank", "@", "--top", "x"}) << 2 << QString()
                                            << QStringLiteral("quorvane-cli: --top needs a whole number above 0\n");
    // --branches belongs to rank only, so check refuses it.
    QTest::newRow("check, unknown option") << Args({"check", "@", "--branches"}) << 2 << QString()
                                           << QStringLiteral("quorvane-cli: unknown option --branches\n");
    // --today needs DD/MM/YYYY, so a short date is refused.
    QTest::newRow("check, bad date") << Args({"check", "@", "--today", "1/1/99"}) << 2 << QString()
                                     << QStringLiteral("quorvane-cli: --today needs a date DD/MM/YYYY\n");
}

void TestCliAnalysis::exitStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, errStart);
    // Both profiles are written again for each row, under the same names.
    const QString healthy =
        WriteSketch(QStringLiteral("Healthy.qrv"), QStringLiteral("staff: Ann\nTop 1 1 m1=Ann\n A 1 1 m1=Ann"));
    // Warned's A is eliminated yet has the subrisk A1, which gives the one warning check reports.
    const QString warned = WriteSketch(QStringLiteral("Warned.qrv"),
                                       QStringLiteral("staff: Ann\nTop 1 1 m1=Ann\n A 1 0 m1=Ann\n  A1 1 1 m1=Ann"));
    // replaceInStrings replaces every occurrence inside each argument, not only whole arguments.
    // No row uses these characters for anything else.
    arguments.replaceInStrings(QStringLiteral("@"), healthy);
    arguments.replaceInStrings(QStringLiteral("!"), warned);
    const Run run = Cli(arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, out);
    // startsWith with an empty errStart is always true, so the next line is what demands an empty
    // error stream in those rows.
    QVERIFY2(run.err.startsWith(errStart), qPrintable(run.err));
    QCOMPARE(run.err.isEmpty(), errStart.isEmpty());
}

// A main without a GUI application, since the cases need no display.
QTEST_GUILESS_MAIN(TestCliAnalysis)
#include "TestCliAnalysis.moc"
