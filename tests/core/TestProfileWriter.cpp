/*
 * Tests the profile writer in several layers: MakeProfileText and WriteTextProperty build the CR
 * LF text, MakeProfileBytes and EncodeText turn it into bytes, WriteProfileFile and
 * WriteFileAtomically put it on disk, and WriteAll pushes bytes into a device. Most tests build a
 * Profile in memory, render or save it at a fixed time, and compare lines or bytes. Many then load
 * the result with LoadProfileFile to check that a save and a load keep the data. The failure tests
 * set up pipes, links, device nodes, read-only files and a file size limit. They then check the
 * message form, that the old file is unchanged and that nothing extra is left in the folder.
 */
#include "app/ActivityLog.h"
#include "model/Profile.h"
#include "profile/ProfileLoader.h"
#include "profile/ProfileWriter.h"
#include "profile/SaveFile.h"
#include "report/PropertyFlags.h"
#include "util/Clock.h"
#include "util/TextCodec.h"
#include "GeneratedProfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "FaultyTargets.h"
#include "FileSizeLimit.h"
#include "MidnightClock.h"
#include "TestFiles.h"

#include <QtTest>

#include <optional>

using namespace qrv;

namespace {

// The sample profile, used as the source of the round-trip test and as the content of "old.qrv" in
// the failure tests; its folder comes from QRV_TEST_DATA.
const QString kExample = QStringLiteral(QRV_TEST_DATA "/example/Head Office.qrv");

// The lines of a written text; every line ends with CR LF, so the last piece is empty.
QStringList Lines(const QString& text)
{
    // Example: "a\r\nb\r\n" splits into "a", "b" and "", and the empty last piece is dropped. Only
    // that one piece goes, so a text ending in "\r\n\r\n" keeps one empty line.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Returns the part before the first '=', trimmed, so "\t\tNotes=a=b" gives "Notes". A line with no
// '=', such as "{" or "}", comes back whole, which lets exportedBranch skip the braces by
// comparing keys.
QString KeyOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    const qsizetype equals = trimmed.indexOf(u'=');
    return equals < 0 ? trimmed : trimmed.left(equals);
}

// A fixed moment, so the header reads "Last updated at 14:05:09 on 1999/03/31" on every run.
const QDateTime kUpdatedAt(QDate(1999, 3, 31), QTime(14, 5, 9));

// Renders a full save (the true) with every flag off. As the empty-profile test shows, a full save
// still writes every property; the flags only narrow an export.
QString FullText(const Profile& profile, const Risk& risk)
{
    return MakeProfileText(profile, risk, true, AllPropertyFlags(false), kUpdatedAt);
}

// Accepts the first `limit` bytes, then fails: once with a short count, after that with -1.
class FailDevice : public QIODevice {
public:
    // Opened write-only at construction, so QIODevice::write reaches writeData without the test
    // opening it.
    explicit FailDevice(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }
    // Every byte accepted so far, in order; tests compare it with the input.
    QByteArray Written;

protected:
    // Nothing is ever read from this write-only device.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Example: with limit 10, a 100-byte write takes 10 and returns 10. The next call finds
        // room 0 and returns -1, which is the short-then-failing pattern WriteAll must report.
        const qint64 room = limit_ - Written.size();
        if (room <= 0)
            return -1;
        const qint64 taken = std::min(room, size);
        Written.append(data, taken);
        return taken;
    }

private:
    qint64 limit_;
};

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows that its
// partner fetches with QFETCH.
class TestProfileWriter : public QObject {
    Q_OBJECT
private slots:
    void exampleLoadsAndSavesBackUnchanged();
    void emptyProfileWritesStaffBlockAndEmptyTexts();
    void multiLineTexts_data();
    void multiLineTexts();
    void managers_data();
    void managers();
    void exportedBranch_data();
    void exportedBranch();
    void namesWithEqualsSignReadBackWhole();
    void numbers_data();
    void numbers();
    void logsTheExport();
    void headerTimeAndDateAreOneReading();
    void encoding_data();
    void encoding();
    void largeFileEncodedAsTheWholeText_data();
    void largeFileEncodedAsTheWholeText();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void failedReplacementAfterAGoodWriteIsAnError();
    void writeAllReportsShortWrites_data();
    void writeAllReportsShortWrites();
    void movedSubriskComesEarlier();
    void oddFileNamesLoadBack_data();
    void oddFileNamesLoadBack();
};

// Loading the sample and saving it back at the sample's own time must reproduce it line for line.
void TestProfileWriter::exampleLoadsAndSavesBackUnchanged()
{
    Profile profile;
    profile.CurrentProfileFile = kExample;
    // LoadProfileFile returns an empty string on success, here and in every later call.
    QCOMPARE(LoadProfileFile(profile, kExample, nullptr, {}), QString());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("Head Office.qrv"));
    const FixedClock clock(QDate(1999, 3, 31), QTime(14, 5, 9));
    QCOMPARE(WriteProfileFile(target, profile, profile.RootRisk(), true, AllPropertyFlags(false), clock, nullptr),
             QString());

    // Splitting on '\n' leaves the '\r' on each piece, so the comparisons also check the CR LF
    // endings.
    const QList<QByteArray> expected = ReadBytes(kExample).split('\n');
    const QList<QByteArray> written = ReadBytes(target).split('\n');
    QCOMPARE(written.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The fifth header line quotes the profile's CurrentProfileFile, which is the sample path
        // and not the temporary target. It is also encoded with toLocal8Bit, so it is the one line
        // that differs.
        if (i == 4)
            QCOMPARE(written[i], QByteArray("#  '" + kExample.toLocal8Bit() + "'\r"));
        else
            QCOMPARE(written[i], expected[i]);
    }
}

void TestProfileWriter::emptyProfileWritesStaffBlockAndEmptyTexts()
{
    // A fresh profile still writes the header, an empty EmployeeDefinitions block and the root
    // "Entity Risks" with default values. Empty texts appear as the "@@@@" marker, and the due
    // date is left blank.
    Profile profile;
    const QStringList expected = {
        QStringLiteral("#-------------------------------------------"),
        QStringLiteral("#  Brackwell"),
        QStringLiteral("#  Quorvane"),
        QStringLiteral("#  Risk Profile"),
        QStringLiteral("#  ''"),
        QStringLiteral("#  Last updated at 14:05:09 on 1999/03/31"),
        QStringLiteral("#  Please do not alter this file by hand"),
        QStringLiteral("#-------------------------------------------"),
        QString(),
        QStringLiteral("EmployeeDefinitions="),
        QStringLiteral("{"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("Risk=Entity Risks"),
        QStringLiteral("{"),
        QStringLiteral("\tIs100PerCentRisk=True"),
        QStringLiteral("\tNature=@@@@"),
        QStringLiteral("\tWeight=1"),
        QStringLiteral("\tTolerableRisk=0"),
        QStringLiteral("\tDueDate="),
        QStringLiteral("\tRiskManagementNotes=@@@@"),
        QStringLiteral("\tBudgetText=@@@@"),
        QStringLiteral("\tBudgetValue=0"),
        QStringLiteral("\tActualText=@@@@"),
        QStringLiteral("\tActualValue=0"),
        QStringLiteral("}"),
    };
    const QString text = FullText(profile, profile.RootRisk());
    // The text ends with CR LF after the last brace; Lines drops the empty piece this leaves, so
    // the expected list has no empty last entry.
    QVERIFY(text.endsWith(QStringLiteral("}\r\n")));
    QCOMPARE(Lines(text), expected);
}

void TestProfileWriter::multiLineTexts_data()
{
    // Each row gives a text, the lines WriteTextProperty must make of it at a two-tab indent, and
    // what a load of the saved file returns.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("readBack"); // the text a load of the saved file gives
    // Builds one expected written line, such as "\t\tNotes=one".
    auto k = [](QStringView piece) { return QStringLiteral("\t\tNotes=") + piece.toString(); };
    auto row = [](const char* name, const QString& text, const QStringList& lines, const QString& readBack) {
        QTest::newRow(name) << text << lines << readBack;
    };
    // An empty text is still one line, holding the marker.
    row("empty", QString(), {k(u"@@@@")}, QString());
    row("one line", QStringLiteral("one"), {k(u"one")}, QStringLiteral("one"));
    row("empty line inside", QStringLiteral("first\r\n\r\nthird"), {k(u"first"), k(u"@@@@"), k(u"third")},
        QStringLiteral("first\r\n\r\nthird"));
    // An empty last line is written, so a save and a load keep it.
    row("trailing line break", QStringLiteral("only\r\n"), {k(u"only"), k(u"@@@@")}, QStringLiteral("only\r\n"));
    // "only\r\n\r\n" splits into "only" and two empty pieces; each empty piece becomes a marker
    // line.
    row("two trailing line breaks", QStringLiteral("only\r\n\r\n"), {k(u"only"), k(u"@@@@"), k(u"@@@@")},
        QStringLiteral("only\r\n\r\n"));
    // The reader drops empty lines before the first text (older files hold them so).
    row("leading line break", QStringLiteral("\r\nsecond"), {k(u"@@@@"), k(u"second")}, QStringLiteral("second"));
    // Both pieces are empty, so two marker lines are written; on load the reader drops them as
    // leading empty lines, giving an empty text.
    row("just a line break", QStringLiteral("\r\n"), {k(u"@@@@"), k(u"@@@@")}, QString());
    // Only the CR LF pair breaks a line: a lone CR, a lone LF or an LF before a CR stays inside
    // one written line.
    row("lone CR and LF", QStringLiteral("a\rb\nc"), {k(u"a\rb\nc")}, QStringLiteral("a\rb\nc"));
    row("LF CR is no break", QStringLiteral("a\n\rb"), {k(u"a\n\rb")}, QStringLiteral("a\n\rb"));
    // A text equal to the marker is written unchanged, so it cannot be told from an empty text and
    // loads back empty.
    row("the marker itself", QStringLiteral("@@@@"), {k(u"@@@@")}, QString());
    row("equals sign", QStringLiteral("a=b"), {k(u"a=b")}, QStringLiteral("a=b"));
}

void TestProfileWriter::multiLineTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, readBack);
    QString out;
    // Renders the text alone, as the property "Notes" at a two-tab indent, into out.
    WriteTextProperty(out, u"\t\t", u"Notes", text);
    QVERIFY(out.endsWith(QStringLiteral("\r\n")));
    QCOMPARE(Lines(out), lines);

    Profile profile;
    // The same text then makes a full round trip as the Nature of the root's first subrisk.
    profile.CreateRisk(QStringLiteral("A"), profile.RootRisk()).Nature() = text;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Texts.qrv"));
    // The rendered text is written as UTF-8 bytes directly, so only the text layout and the reader
    // are under test here.
    QVERIFY(WriteBytes(path, FullText(profile, profile.RootRisk()).toUtf8()));
    Profile loaded;
    QCOMPARE(LoadProfileFile(loaded, path, nullptr, {}), QString());
    QCOMPARE(loaded.RootRisk().SubriskAt(0)->Nature(), readBack);
}

void TestProfileWriter::managers_data()
{
    // Columns: the two manager names, full save or export, and the manager lines expected in the
    // output.
    QTest::addColumn<QString>("manager1");
    QTest::addColumn<QString>("manager2");
    QTest::addColumn<bool>("fullSave");
    QTest::addColumn<QStringList>("written");
    const QString jane = QStringLiteral("Jane Doe");
    const QString bob = QStringLiteral("Bob");
    QTest::newRow("none") << QString() << QString() << true << QStringList{};
    QTest::newRow("primary only") << jane << QString() << true << QStringList{QStringLiteral("\t\tManager1=Jane Doe")};
    QTest::newRow("secondary only") << QString() << bob << true << QStringList{QStringLiteral("\t\tManager2=Bob")};
    QTest::newRow("both") << jane << bob << true
                          << QStringList{QStringLiteral("\t\tManager1=Jane Doe"), QStringLiteral("\t\tManager2=Bob")};
    // An export writes no manager line even with every flag on (see also the "managers" row of
    // exportedBranch).
    QTest::newRow("export with every flag") << jane << bob << false << QStringList{};
}

void TestProfileWriter::managers()
{
    QFETCH(QString, manager1);
    QFETCH(QString, manager2);
    QFETCH(bool, fullSave);
    QFETCH(QStringList, written);
    Profile profile;
    // The managers name existing employees.
    profile.CreateEmployee(QStringLiteral("Jane Doe"));
    profile.CreateEmployee(QStringLiteral("Bob"));
    Risk& risk = profile.CreateRisk(QStringLiteral("Payroll"), profile.RootRisk());
    risk.SetManager(1, manager1);
    risk.SetManager(2, manager2);
    // A reference is set so the test can check what follows the manager lines.
    risk.References() = {Reference{QStringLiteral("https://example.com"), true}};

    // All flags are on, so in the full-save rows only the manager names decide which lines appear.
    const QStringList lines = Lines(MakeProfileText(profile, profile.RootRisk(), fullSave, AllPropertyFlags(true), kUpdatedAt));
    QStringList managerLines;
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("Manager")))
            managerLines << line;
    }
    QCOMPARE(managerLines, written);
    // Example: in the "both" row the line before "Manager1" is "ActualValue=0", and the line two
    // after it is the reference URL.
    if (!written.isEmpty()) {
        // Managers come after the amounts and before the references.
        const qsizetype at = lines.indexOf(written.first());
        QCOMPARE(lines[at - 1], QStringLiteral("\t\tActualValue=0"));
        QCOMPARE(lines[at + written.size()], QStringLiteral("\t\tReferenceURL=https://example.com"));
    }
}

void TestProfileWriter::exportedBranch_data()
{
    // Each row turns on one property flag, or none for -1, and lists the property keys the
    // exported branch then writes for itself.
    QTest::addColumn<int>("flag");
    QTest::addColumn<QStringList>("keys"); // the property keys written for each risk
    const QString is100 = QStringLiteral("Is100PerCentRisk");
    // Is100PerCentRisk is written in an export whatever the flags.
    QTest::newRow("no flag") << -1 << QStringList{is100};
    QTest::newRow("definition") << int(FlagDefinition) << QStringList{is100, QStringLiteral("Nature")};
    QTest::newRow("weight") << int(FlagWeight) << QStringList{is100, QStringLiteral("Weight")};
    QTest::newRow("tolerable risk") << int(FlagTolerableRisk) << QStringList{is100, QStringLiteral("TolerableRisk")};
    QTest::newRow("due date") << int(FlagDueDate) << QStringList{is100, QStringLiteral("DueDate")};
    QTest::newRow("notes") << int(FlagRiskManagementNotes) << QStringList{is100, QStringLiteral("RiskManagementNotes")};
    QTest::newRow("budget notes") << int(FlagBudgetNotes) << QStringList{is100, QStringLiteral("BudgetText")};
    QTest::newRow("budget value") << int(FlagBudgetValue) << QStringList{is100, QStringLiteral("BudgetValue")};
    QTest::newRow("actual notes") << int(FlagActualNotes) << QStringList{is100, QStringLiteral("ActualText")};
    QTest::newRow("actual value") << int(FlagActualValue) << QStringList{is100, QStringLiteral("ActualValue")};
    // The amount-left, managers and subrisks flags add no key to the branch's own block.
    QTest::newRow("amount left") << int(FlagAmountLeft) << QStringList{is100};
    QTest::newRow("managers") << int(FlagManagers) << QStringList{is100};
    // The references flag adds both the URL and the file key, since each risk holds one reference
    // of each kind.
    QTest::newRow("references") << int(FlagReferences)
                                << QStringList{is100, QStringLiteral("ReferenceURL"), QStringLiteral("ReferenceFile")};
    QTest::newRow("subrisks") << int(FlagSubrisks) << QStringList{is100};
}

void TestProfileWriter::exportedBranch()
{
    QFETCH(int, flag);
    QFETCH(QStringList, keys);
    Profile profile;
    // This path, not the export target, is what the header quotes.
    profile.CurrentProfileFile = QStringLiteral("/data/Head Office.qrv");
    profile.CreateEmployee(QStringLiteral("Jane Doe"));
    Risk& branch = profile.CreateRisk(QStringLiteral("Payroll"), profile.RootRisk());
    Risk& child = profile.CreateRisk(QStringLiteral("Year fields"), branch);
    profile.CreateRisk(QStringLiteral("Reports"), child);
    // Both branch and child carry managers and references, so every flag has data it could write.
    for (Risk* risk : {&branch, &child}) {
        risk->SetManager(1, QStringLiteral("Jane Doe"));
        risk->SetManager(2, QStringLiteral("Jane Doe"));
        risk->References() = {Reference{QStringLiteral("https://example.com"), true},
                            Reference{QStringLiteral("/docs/plan.doc"), false}};
    }
    PropertyFlags flags = AllPropertyFlags(false);
    // PropertyFlags is indexed by the flag value.
    if (flag >= 0)
        flags[size_t(flag)] = true;

    const QStringList lines = Lines(MakeProfileText(profile, branch, false, flags, kUpdatedAt));
    // An export has no staff block: after the eight header lines and one blank line, the exported
    // branch starts the body directly.
    QCOMPARE(lines[4], QStringLiteral("#  '/data/Head Office.qrv'"));
    QCOMPARE(lines[9], QStringLiteral("Risk=Payroll"));
    QStringList blocks;
    QStringList branchKeys;
    // Collects every Risk line. Keys are gathered only while just one Risk line has been seen, so
    // they are the branch's own properties, each listed once.
    for (qsizetype i = 9; i < lines.size(); ++i) {
        const QString key = KeyOf(lines[i]);
        if (key == u"Risk")
            blocks << lines[i];
        else if (key != u"{" && key != u"}" && blocks.size() == 1 && !branchKeys.contains(key))
            branchKeys << key;
    }
    // Subrisks are written at every depth, one tab deeper per level, even when the subrisks flag
    // is off.
    QCOMPARE(blocks, (QStringList{QStringLiteral("Risk=Payroll"), QStringLiteral("\tRisk=Year fields"),
                                  QStringLiteral("\t\tRisk=Reports")}));
    QCOMPARE(branchKeys, keys);
    // Nothing about employees or managers leaks into an export, though both are set.
    QVERIFY(!lines.join(u'\n').contains(QStringLiteral("Employee")));
    QVERIFY(!lines.join(u'\n').contains(QStringLiteral("Manager")));
    // Each of the three written risks, the branch included, carries Is100PerCentRisk=True.
    QCOMPARE(lines.filter(QStringLiteral("Is100PerCentRisk=True")).size(), 3);
    QCOMPARE(lines.last(), QStringLiteral("}"));
}

void TestProfileWriter::namesWithEqualsSignReadBackWhole()
{
    Profile profile;
    // Names containing '=' are written as they stand; the loader must split each line at its first
    // '=' only, so "Risk=A=B=C" gives the name "A=B=C".
    profile.CreateEmployee(QStringLiteral("Doe=Jane"));
    Risk& risk = profile.CreateRisk(QStringLiteral("A=B=C"), profile.RootRisk());
    risk.SetManager(1, QStringLiteral("Doe=Jane"));
    const QString text = FullText(profile, profile.RootRisk());
    QVERIFY(text.contains(QStringLiteral("\r\n\tEmployee=Doe=Jane\r\n")));
    QVERIFY(text.contains(QStringLiteral("\r\n\tRisk=A=B=C\r\n")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Equals.qrv"));
    QVERIFY(WriteBytes(path, text.toUtf8()));
    Profile loaded;
    QCOMPARE(LoadProfileFile(loaded, path, nullptr, {}), QString());
    QCOMPARE(loaded.EmployeeList().size(), size_t(1));
    QCOMPARE(loaded.EmployeeList().front()->Name, QStringLiteral("Doe=Jane"));
    QCOMPARE(loaded.RootRisk().SubriskCount(), 1);
    QCOMPARE(loaded.RootRisk().SubriskAt(0)->Name(), QStringLiteral("A=B=C"));
    QCOMPARE(loaded.RootRisk().SubriskAt(0)->Manager(1), QStringLiteral("Doe=Jane"));
}

void TestProfileWriter::numbers_data()
{
    // Columns: the value set, its text in the file, and the value a load returns.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("readBack");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0") << 0.0;
    QTest::newRow("whole") << 2500.0 << QStringLiteral("2500") << 2500.0;
    QTest::newRow("decimal") << 1234.56 << QStringLiteral("1234.56") << 1234.56;
    QTest::newRow("negative") << -80.0 << QStringLiteral("-80") << -80.0;
    // Large values are written with an exponent, as in "1E+15".
    QTest::newRow("large") << 1e15 << QStringLiteral("1E+15") << 1e15;
    QTest::newRow("small fraction") << 0.1 << QStringLiteral("0.1") << 0.1;
    // A value read with more digits than the file keeps is rounded once, then stays.
    QTest::newRow("sixteen digits") << 8888888888888888.0 << QStringLiteral("8.88888888888889E+15")
                                    << 8.88888888888889e15;
    QTest::newRow("38 digits") << -8.8888888888888888888888888888888888888e37
                               << QStringLiteral("-8.88888888888889E+37") << -8.88888888888889e37;
    // The nearest 15 digits would not fit a double: the file would not load again.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << QStringLiteral("1.79769313486231E+308")
                             << 1.79769313486231e308;
    QTest::newRow("largest negative") << -std::numeric_limits<double>::max()
                                      << QStringLiteral("-1.79769313486231E+308") << -1.79769313486231e308;
}

// Each value is written as both budget and actual value, loaded back, then saved again from the
// loaded profile.
void TestProfileWriter::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    Profile profile;
    Risk& risk = profile.CreateRisk(QStringLiteral("Budget"), profile.RootRisk());
    risk.BudgetValue = value;
    risk.ActualValue = value;
    const QStringList lines = Lines(FullText(profile, profile.RootRisk()));
    QVERIFY(lines.contains(QStringLiteral("\t\tBudgetValue=") + text));
    QVERIFY(lines.contains(QStringLiteral("\t\tActualValue=") + text));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Numbers.qrv"));
    // Written as Latin-1 without the final CR LF, so the reader must accept a last line with no
    // line break.
    QVERIFY(WriteBytes(path, lines.join(QStringLiteral("\r\n")).toLatin1()));
    Profile loaded;
    QCOMPARE(LoadProfileFile(loaded, path, nullptr, {}), QString());
    QFETCH(double, readBack);
    QCOMPARE(loaded.RootRisk().SubriskAt(0)->BudgetValue, readBack);
    QCOMPARE(loaded.RootRisk().SubriskAt(0)->ActualValue, readBack);
    // A second save of the loaded profile must give the same text, so the rounding happens only
    // once.
    const QStringList again = Lines(FullText(loaded, loaded.RootRisk()));
    QVERIFY(again.contains(QStringLiteral("\t\tBudgetValue=") + text));
    QVERIFY(again.contains(QStringLiteral("\t\tActualValue=") + text));
}

// The header must take its time and date from one reading of the clock: the expected line pairs
// 23:59:59 with 1999/12/31.
void TestProfileWriter::headerTimeAndDateAreOneReading()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Midnight.qrv"));
    Profile profile;
    const MidnightClock clock;
    QCOMPARE(WriteProfileFile(path, profile, profile.RootRisk(), true, AllPropertyFlags(true), clock, nullptr),
             QString());
    // Line five of the written file is the "Last updated" header line.
    QCOMPARE(Lines(QString::fromUtf8(ReadBytes(path))).at(5), QStringLiteral("#  Last updated at 23:59:59 on 1999/12/31"));
}

// One export that succeeds and one that fails must leave exactly one export line in the activity
// log after "Session started".
void TestProfileWriter::logsTheExport()
{
    QTemporaryDir dir;
    ActivityLog log;
    QCOMPARE(log.OpenLog(dir.filePath(QStringLiteral("activity.log"))), QString());
    Profile profile;
    profile.RenameRootRisk(QStringLiteral("Head Office.qrv"));
    Risk& branch = profile.CreateRisk(QStringLiteral("Payroll system"), profile.RootRisk());
    const QString path = dir.filePath(QStringLiteral("Payroll.qrv"));
    const FixedClock clock(QDate(1999, 3, 31));
    QCOMPARE(WriteProfileFile(path, profile, branch, false, AllPropertyFlags(false), clock, &log), QString());
    // The folder "missing" does not exist, so this export fails with a message and logs nothing.
    QCOMPARE(WriteProfileFile(dir.filePath(QStringLiteral("missing/x.qrv")), profile, branch, false,
                              AllPropertyFlags(false), clock, &log)
                 .isEmpty(),
             false);
    log.Close();
    // Log lines end in CR LF, and the path is written as UTF-8.
    const QByteArray expected = "Session started\r\nExported risk 'Head Office \\ Payroll system' to file '" +
                                path.toUtf8() + "'\r\n";
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("activity.log"))), expected);
}

void TestProfileWriter::encoding_data()
{
    // Columns: the name, its bytes as they must follow "Risk=" in the file, and whether the file
    // must begin with the UTF-8 byte order mark.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("encodedName"); // as it appears in the file
    QTest::addColumn<bool>("bom");
    QTest::newRow("ASCII") << QStringLiteral("Payroll") << QByteArray("Payroll") << false;
    QTest::newRow("Latin accents") << QStringLiteral("Caf\u00e9 cr\u00e8me") << QByteArray("Caf\xE9 cr\xE8me") << false;
    QTest::newRow("euro sign") << QStringLiteral("\u20ac budget") << QByteArray("\x80 budget") << false;
    QTest::newRow("Windows-1252 bytes that read as UTF-8") << QStringLiteral("\u00c3\u00a9") << QByteArray("\xC3\x83\xC2\xA9")
                                                           << true;
    QTest::newRow("Greek") << QStringLiteral("\u039a\u03af\u03bd\u03b4\u03c5\u03bd\u03bf\u03c2")
                           << QByteArray("\xCE\x9A\xCE\xAF\xCE\xBD\xCE\xB4\xCF\x85\xCE\xBD\xCE\xBF\xCF\x82") << true;
    QTest::newRow("CJK") << QStringLiteral("\u98ce\u9669") << QByteArray("\xE9\xA3\x8E\xE9\x99\xA9") << true;
    QTest::newRow("outside the BMP") << QStringLiteral("Risk \U0001F525") << QByteArray("Risk \xF0\x9F\x94\xA5") << true;
}

void TestProfileWriter::encoding()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, encodedName);
    QFETCH(bool, bom);
    Profile profile;
    // The name goes into every written text kind: the employee name and notes, the risk name, a
    // multi-line Nature and a manager.
    Employee& employee = profile.CreateEmployee(name);
    employee.Notes = name + QStringLiteral("\r\nsecond line");
    Risk& risk = profile.CreateRisk(name, profile.RootRisk());
    risk.Nature() = QStringLiteral("first line\r\n") + name;
    risk.SetManager(1, name);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Encoded.qrv"));
    QCOMPARE(WriteProfileFile(path, profile, profile.RootRisk(), true, AllPropertyFlags(false),
                              FixedClock(QDate(1999, 3, 31)), nullptr),
             QString());
    const QByteArray bytes = ReadBytes(path);
    // The three bytes EF BB BF are the UTF-8 byte order mark; their presence must match the row's
    // bom column.
    QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), bom);
    QVERIFY(bytes.contains("\r\n\tRisk=" + encodedName + "\r\n"));

    Profile loaded;
    // Whatever encoding the writer chose, the loader must give back every text unchanged.
    QCOMPARE(LoadProfileFile(loaded, path, nullptr, {}), QString());
    QCOMPARE(loaded.EmployeeList().front()->Name, name);
    QCOMPARE(loaded.EmployeeList().front()->Notes, employee.Notes);
    const Risk& read = *loaded.RootRisk().SubriskAt(0);
    QCOMPARE(read.Name(), name);
    QCOMPARE(read.Nature(), risk.Nature());
    QCOMPARE(read.Manager(1), name);
}

// A large file goes out in pieces, and its encoding is known only at its end: the file holds
// exactly what the encoder makes of the whole text.
void TestProfileWriter::largeFileEncodedAsTheWholeText_data()
{
    QTest::addColumn<QString>("firstName"); // of the first risk, in the first piece
    QTest::addColumn<QString>("lastName");  // of the last risk, in the last piece
    QTest::addColumn<bool>("bom");
    // The bom column shows that the whole text decides the encoding. In "reads as UTF-8 early" a
    // plain last name keeps the mark, while in "reads as UTF-8 early, not late" the last name
    // leads to a file without it.
    QTest::newRow("plain") << QStringLiteral("Plain") << QStringLiteral("Plain") << false;
    QTest::newRow("reads as UTF-8 early") << QStringLiteral("Caf\u00c3\u00a9") << QStringLiteral("Plain") << true;
    QTest::newRow("reads as UTF-8 early, not late") << QStringLiteral("Caf\u00c3\u00a9") << QStringLiteral("Caf\u00e9")
                                                    << false;
    QTest::newRow("omega last") << QStringLiteral("Caf\u00e9") << QStringLiteral("\u03a9") << true;
}

void TestProfileWriter::largeFileEncodedAsTheWholeText()
{
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(bool, bom);
    Profile profile;
    // With 6000 generated risks the file exceeds 2 MiB, enough to be written in several pieces.
    FillGeneratedProfile(profile, 6000);
    profile.RootRisk().SubriskAt(0)->Name() = firstName;
    Risk* last = &profile.RootRisk();
    // Follows the last subrisk at each level down to the risk written last in the file.
    while (last->HasSubrisks())
        last = last->SubriskAt(last->SubriskCount() - 1);
    last->Name() = lastName;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Large.qrv"));
    const FixedClock clock(QDate(1999, 3, 31), QTime(14, 5, 9));
    QCOMPARE(WriteProfileFile(path, profile, profile.RootRisk(), true, AllPropertyFlags(false), clock, nullptr),
             QString());
    const QByteArray bytes = ReadBytes(path);
    // The file is more than 2 MiB, so it was written in several pieces.
    QVERIFY(bytes.size() > 2 * 1024 * 1024); // several pieces
    QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), bom);
    const QString text = MakeProfileText(profile, profile.RootRisk(), true, AllPropertyFlags(false),
                                         QDateTime(clock.Today(), clock.Now()));
    // The bytes on disk must equal EncodeText of the whole text and the output of
    // MakeProfileBytes, both built with the same clock reading.
    QVERIFY(bytes == EncodeText(text));
    QVERIFY(MakeProfileBytes(profile, profile.RootRisk(), true, AllPropertyFlags(false),
                             QDateTime(clock.Today(), clock.Now())) == bytes);
}

void TestProfileWriter::failedSaveKeepsOldFile_data()
{
    // Relative to a fresh folder holding "old.qrv", the folder "folder.qrv", the named pipe
    // "pipe.qrv", "link.qrv" linking to it and, where device nodes can be made, "full.qrv", a
    // device that takes no byte, with "full-link.qrv" linking to it.
    QTest::addColumn<QString>("target");
    // Makes "old.qrv" read-only before the save.
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("risks");      // subrisks of the saved profile
    QTest::addColumn<int>("limit");      // no file may grow beyond that many bytes; -1: no limit
    QTest::addColumn<bool>("fullSave");
    QTest::addColumn<QString>("failure"); // the start of the message
    // The message starts "Error <number>: Could not open file '<path>'." and then has a reason
    // after a CR; open failures may carry any number.
    const QString open = QStringLiteral("^Error \\d+: Could not open file '");
    // Write failures use 57, and a target that is a pipe or device uses 75.
    const QString write = QStringLiteral("^Error 57: Could not write to file '");
    const QString notRegular = QStringLiteral("^Error 75: Could not open file '");
    QTest::newRow("missing folder") << QStringLiteral("missing/new.qrv") << false << 1 << -1 << true << open;
    QTest::newRow("read-only file") << QStringLiteral("old.qrv") << true << 1 << -1 << true << open;
    QTest::newRow("target is a folder") << QStringLiteral("folder.qrv") << false << 1 << -1 << true << open;
    QTest::newRow("folder is a plain file") << QStringLiteral("old.qrv/new.qrv") << false << 1 << -1 << true << open;
    // Smaller than the write buffer: everything fails only at the final flush.
    QTest::newRow("disk full, small profile") << QStringLiteral("old.qrv") << false << 1 << 100 << true << write;
    // With 400 risks the text is larger than the write buffer, so the size limit stops a write
    // partway through, not only at the final flush.
    QTest::newRow("disk full, large profile") << QStringLiteral("old.qrv") << false << 400 << 100 << true << write;
    QTest::newRow("disk full, small export") << QStringLiteral("old.qrv") << false << 1 << 100 << false << write;
    QTest::newRow("disk full, large export") << QStringLiteral("old.qrv") << false << 400 << 100 << false << write;
    // A limit of 0 lets not even the first byte through.
    QTest::newRow("no byte fits, profile") << QStringLiteral("old.qrv") << false << 1 << 0 << true << write;
    QTest::newRow("no byte fits, export") << QStringLiteral("old.qrv") << false << 1 << 0 << false << write;
    QTest::newRow("export, missing folder") << QStringLiteral("missing/new.qrv") << false << 1 << -1 << false << open;
    QTest::newRow("export, target is a folder") << QStringLiteral("folder.qrv") << false << 1 << -1 << false << open;
    // A pipe is refused before anything is written, and so is a link to one.
    QTest::newRow("target is a pipe") << QStringLiteral("pipe.qrv") << false << 1 << -1 << true << notRegular;
    QTest::newRow("export through a link to a pipe") << QStringLiteral("link.qrv") << false << 1 << -1 << false
                                                      << notRegular;
    // Like the pipe, the full device is refused when opened, so the row expects error 75 rather
    // than a write error.
    QTest::newRow("full device") << QStringLiteral("full.qrv") << false << 1 << -1 << true << notRegular;
    QTest::newRow("export through a link to a full device")
        << QStringLiteral("full-link.qrv") << false << 1 << -1 << false << notRegular;
}

void TestProfileWriter::failedSaveKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, readOnly);
    QFETCH(int, risks);
    QFETCH(int, limit);
    QFETCH(bool, fullSave);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.qrv"));
    // The old file holds the sample's bytes, so the check at the end can spot any change.
    const QByteArray oldBytes = ReadBytes(kExample);
    QVERIFY(WriteBytes(old, oldBytes));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.qrv")));
    QVERIFY(MakePipe(dir.filePath(QStringLiteral("pipe.qrv"))));
    QVERIFY(QFile::link(QStringLiteral("pipe.qrv"), dir.filePath(QStringLiteral("link.qrv"))));
    // Listed in name order, as QDir::entryList sorts them; the list is sorted again after the
    // device entries are added.
    QStringList entries{QStringLiteral("folder.qrv"), QStringLiteral("link.qrv"), QStringLiteral("old.qrv"),
                        QStringLiteral("pipe.qrv")};
    if (MakeFullDevice(dir.filePath(QStringLiteral("full.qrv")))) {
        QVERIFY(QFile::link(QStringLiteral("full.qrv"), dir.filePath(QStringLiteral("full-link.qrv"))));
        entries << QStringLiteral("full-link.qrv") << QStringLiteral("full.qrv");
        entries.sort();
    } else if (target.startsWith(u"full")) {
        QSKIP("this user may not make device nodes");
    }
    if (readOnly) {
        QVERIFY(QFile::setPermissions(old, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // If the file stays writable, permissions do not bind this user and the row cannot test
        // them.
        if (QFileInfo(old).isWritable())
            QSKIP("file permissions do not bind this user (root); the other rows use faults that do");
    }
    const QString path = dir.filePath(target);

    Profile profile;
    for (int i = 0; i < risks; ++i)
        profile.CreateRisk(QStringLiteral("Payroll %1").arg(i), profile.RootRisk()).Nature() = QStringLiteral("Wages");
    QString message;
    {
        // The size limit exists only inside this block, around the one save, and ends before the
        // test reads and lists files.
        std::optional<FileSizeLimit> sizeLimit;
        if (limit >= 0) {
            sizeLimit.emplace(rlim_t(limit));
            QVERIFY(sizeLimit->Active());
        }
        message = WriteProfileFile(path, profile, profile.RootRisk(), fullSave, AllPropertyFlags(false),
                                   FixedClock(QDate(1999, 3, 31)), nullptr);
    }
    // Matches the whole message: prefix, the escaped path, "'.", a CR, and one more non-empty line
    // with no further line break.
    const QRegularExpression form(failure + QRegularExpression::escape(path) + QStringLiteral("'\\.\\r[^\\r\\n]+$"));
    QVERIFY2(form.match(message).hasMatch(), qPrintable(message));
    // Under the size limit, the reason ends with the system's "File too large".
    if (limit >= 0)
        QVERIFY2(message.endsWith(QStringLiteral("File too large")), qPrintable(message));

    // However the save failed, the old file's bytes are unchanged.
    QCOMPARE(ReadBytes(old), oldBytes);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder.qrv"))).isDir());
    for (const char* special : {"pipe.qrv", "link.qrv", "full.qrv", "full-link.qrv"}) {
        const QFileInfo info(dir.filePath(QString::fromLatin1(special)));
        QVERIFY2(!info.isFile(), special); // still the pipe or device, not a file put in its place
    }
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden), entries);
}

// A save whose producer wrote every byte must still report an error when the written file cannot
// be renamed into place.
void TestProfileWriter::failedReplacementAfterAGoodWriteIsAnError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Target.qrv"));
    QVERIFY(WriteBytes(path, "old"));
    // The producer gets a ByteSink to pass bytes to and reports with Produced::Complete that it
    // has finished.
    const QString message = WriteFileAtomically(path, [&](const ByteSink& sink) {
        sink("new");
        // Meanwhile another program puts a folder that holds a file in the target's place:
        // nothing can rename the written file over it.
        QFile::remove(path);
        QDir().mkpath(path + QStringLiteral("/inside"));
        return Produced::Complete;
    });
    // The rename failure is reported as a write error, 57, with the same message form as the other
    // failures.
    const QRegularExpression form(QStringLiteral("^Error 57: Could not write to file '") +
                                  QRegularExpression::escape(path) + QStringLiteral("'\\.\\r[^\\r\\n]+$"));
    QVERIFY2(form.match(message).hasMatch(), qPrintable(message));
    // The folder put in the target's place is left as it is.
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
    // The written temporary file is gone too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Target.qrv")});
}

void TestProfileWriter::writeAllReportsShortWrites_data()
{
    // Columns: how many bytes the device accepts, how many are written, and WriteAll's expected
    // result.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("result");
    QTest::newRow("fails at once") << qint64(0) << qint64(100) << false;
    QTest::newRow("short write") << qint64(10) << qint64(100) << false;
    QTest::newRow("one byte short") << qint64(99) << qint64(100) << false;
    // A 1.5 MiB limit against 3 MiB of data, so a later chunk meets the failing device.
    QTest::newRow("fails after the first chunk") << qint64(1536 * 1024) << qint64(3 * 1024 * 1024) << false;
    QTest::newRow("exactly enough") << qint64(100) << qint64(100) << true;
    QTest::newRow("several chunks") << qint64(3 * 1024 * 1024) << qint64(3 * 1024 * 1024) << true;
    // Writing zero bytes succeeds even on a device with no room.
    QTest::newRow("nothing to write") << qint64(0) << qint64(0) << true;
}

void TestProfileWriter::writeAllReportsShortWrites()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QFETCH(bool, result);
    // Filled with a repeating "a" to "z" pattern, so the prefix check below would notice bytes
    // that are out of order.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    FailDevice device(limit);
    QCOMPARE(WriteAll(device, bytes), result);
    // Whatever the device accepted is a leading part of the input, even when WriteAll fails.
    QVERIFY(bytes.startsWith(device.Written));
    if (result)
        QCOMPARE(device.Written, bytes);
}

void TestProfileWriter::movedSubriskComesEarlier()
{
    Profile profile;
    Risk& root = profile.RootRisk();
    for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")})
        profile.CreateRisk(name, root);
    // Moves index 2 to index 1: [First, Second, Third] becomes [First, Third, Second].
    root.MoveSubrisk(2, 1); // "Third" up by one

    // The root line "Risk=Entity Risks" has no leading tab, so the filter keeps only the three
    // subrisk lines, in written order.
    const QStringList blocks = Lines(FullText(profile, root)).filter(QStringLiteral("\tRisk="));
    QCOMPARE(blocks, (QStringList{QStringLiteral("\tRisk=First"), QStringLiteral("\tRisk=Third"),
                                  QStringLiteral("\tRisk=Second")}));
}

void TestProfileWriter::oddFileNamesLoadBack_data()
{
    QTest::addColumn<QString>("fileName");
    // A file name that is only the extension.
    QTest::newRow("extension only") << QStringLiteral(".qrv");
    // The line break in this name must not let the rest of the path become its own line in the
    // file.
    QTest::newRow("line feed") << QStringLiteral("a\nMasterPassword=b.qrv");
    QTest::newRow("carriage return") << QStringLiteral("a\rb.qrv");
}

void TestProfileWriter::oddFileNamesLoadBack()
{
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    Profile profile;
    profile.CurrentProfileFile = path;
    // The root also takes the odd name, so it appears in the risk text as well as in the header.
    profile.RenameRootRisk(fileName);
    for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second")})
        profile.CreateRisk(name, profile.RootRisk());
    QCOMPARE(WriteProfileFile(path, profile, profile.RootRisk(), true, AllPropertyFlags(true),
                              FixedClock(QDate(1999, 3, 31)), nullptr),
             QString());

    const QStringList lines = Lines(QString::fromUtf8(ReadBytes(path)));
    // The header keeps the path on one line: each CR and each LF of the path is written as a
    // space.
    QCOMPARE(lines.at(4), QStringLiteral("#  '") + QString(path).replace(u'\r', u' ').replace(u'\n', u' ') + u'\'');
    // The line after the path is still the time line, so the name added no line.
    QCOMPARE(lines.at(5).left(19), QStringLiteral("#  Last updated at "));
    Profile loaded;
    // The file loads with both subrisks in order, so no part of the name was read as a property.
    QCOMPARE(LoadProfileFile(loaded, path, nullptr, {}), QString());
    QCOMPARE(loaded.RootRisk().SubriskCount(), 2);
    QCOMPARE(loaded.RootRisk().SubriskAt(1)->Name(), QStringLiteral("Second"));
}

// Builds main on a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestProfileWriter)
#include "TestProfileWriter.moc"
