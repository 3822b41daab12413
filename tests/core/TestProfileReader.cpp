/*
 * Tests how LoadProfileFile reads risk profile files. Each test writes bytes to a fresh file under
 * a temporary folder, or uses a checked-in file in the bad-files folder, and loads it into a
 * Profile. It then compares the returned message and the resulting tree against expected text.
 * Helpers in the anonymous namespace turn a loaded tree into comparable strings: DescribeProperty
 * for one property, Snapshot for every stored field, Outline for names and weights, and LoadedAs
 * for a short summary. Several tests load each file twice, fully and with NamesAndValuesOnly set,
 * and require the same message and the same names and values. Failed loads must leave the tree as
 * IsUntouched describes and the file's bytes unchanged.
 */
#include "FaultyTargets.h"
#include "GeneratedProfile.h"

#include "app/ActivityLog.h"
#include "model/Profile.h"
#include "profile/ProfileLoader.h"
#include "profile/ProfileReader.h"
#include "profile/ProfileWriter.h"
#include "util/Clock.h"
#include "util/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace qrv;

namespace {

// Folder the program is taken to live in. A ReferenceFile that starts with the folder marker is
// expected to resolve below it (see the "file in the program folder" row).
const QString kAppPath = QStringLiteral("/opt/quorvane");

// Sets only AppPath and NamesAndValuesOnly. Log and Progress keep their defaults unless a test
// assigns them, as importReplacesSubrisksOnly and progressReportsEvery200Lines do.
LoadEnvironment Environment(bool namesAndValuesOnly = false)
{
    LoadEnvironment env;
    env.AppPath = kAppPath;
    env.NamesAndValuesOnly = namesAndValuesOnly;
    return env;
}

// Gives an empty array when the file cannot be opened, so callers compare it against the bytes
// they wrote to show that a load never rewrote the file.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// `lines` (CR LF between them) as the body of the subrisk "Sub" of a top risk "Top".
QByteArray InSubrisk(const QByteArray& lines)
{
    // The first of `lines` gets two tabs here, so any further line must bring its own indentation,
    // as the "\r\n\t\t" rows do. The first of `lines` is the file's fifth line.
    return "Risk=Top\r\n{\r\n\tRisk=Sub\r\n\t{\r\n\t\t" + lines + "\r\n\t}\r\n}\r\n";
}

// Maps a property name to text so data rows can name what they check. Amounts use 15 significant
// digits, so 1E+15 prints as "1e+15". References read as "URL:" or "File:" plus the name, joined
// by ';'. An unknown name gives "?", so a misspelt property in a row fails instead of matching.
QString DescribeProperty(const Risk& risk, const QString& property)
{
    if (property == u"Weight")
        return QString::number(risk.Weight());
    if (property == u"TolerableRisk")
        return QString::number(risk.TolerableRisk());
    if (property == u"Is100PerCentRisk")
        return risk.Is100PerCentRisk() ? QStringLiteral("true") : QStringLiteral("false");
    if (property == u"DueDate")
        return risk.GetDueDate();
    if (property == u"Nature")
        return risk.Nature();
    if (property == u"BudgetValue")
        return QString::number(risk.BudgetValue, 'g', 15);
    if (property == u"ActualValue")
        return QString::number(risk.ActualValue, 'g', 15);
    if (property == u"Manager1")
        return risk.Manager(1);
    if (property == u"References") {
        QStringList references;
        for (const Reference& reference : risk.References())
            references << (reference.IsURL ? QStringLiteral("URL:") : QStringLiteral("File:")) + reference.Name;
        return references.join(u';');
    }
    return QStringLiteral("?");
}

// Every stored property of every risk, pre-order, one line per risk; keys are left out.
QStringList Snapshot(const Risk& top, bool namesAndValuesOnly = false)
{
    // Amounts use 17 significant digits so any difference between two doubles shows. With
    // namesAndValuesOnly only the first eight fields are kept (depth, name, subrisk count, weight,
    // 100% flag, tolerable risk, budget, actual), the part a names-and-values read is compared on.
    QStringList lines;
    ForEachPreOrder(top, [&](const Risk& risk, int depth) {
        QStringList fields{QString::number(depth), risk.Name(), QString::number(risk.SubriskCount()),
                           QString::number(risk.Weight()), risk.Is100PerCentRisk() ? QStringLiteral("T") : QStringLiteral("F"),
                           QString::number(risk.TolerableRisk()), QString::number(risk.BudgetValue, 'g', 17),
                           QString::number(risk.ActualValue, 'g', 17)};
        if (!namesAndValuesOnly) {
            fields << risk.Nature() << risk.GetDueDate() << risk.RiskManagementNotes() << risk.BudgetText()
                   << risk.ActualText() << risk.Manager(1) << risk.Manager(2) << DescribeProperty(risk, QStringLiteral("References"));
        }
        lines << fields.join(u'|');
    });
    return lines;
}

// One '|'-joined line per employee in list order, covering name, title, telephone, department and
// notes, so two staff lists compare as string lists.
QStringList StaffSnapshot(const Profile& profile)
{
    QStringList lines;
    for (const auto& employee : profile.EmployeeList())
        lines << QStringList{employee->Name, employee->Title, employee->Telephone, employee->Department, employee->Notes}
                     .join(u'|');
    return lines;
}

// Names and weights as "name:weight{children}", for checking the shape of a loaded tree.
QString Outline(const Risk& risk)
{
    // Example: a file "Risk=T{Risk=A{Risk=B},Risk=C}" loaded from File.qrv gives
    // "File:1{A:1{B:1},C:1}", because the root takes the file's name.
    QString text = risk.Name() + u':' + QString::number(risk.Weight());
    if (risk.HasSubrisks()) {
        QStringList children;
        for (const auto& subrisk : risk.Subrisks())
            children << Outline(*subrisk);
        text += u'{' + children.join(u',') + u'}';
    }
    return text;
}

// True when the root still has the untitled name, no subrisks, weight 1 and an empty nature, the
// state of a fresh Profile. Failed loads must leave the tree in it.
bool IsUntouched(const Profile& profile)
{
    const Risk& root = profile.RootRisk();
    return root.Name() == UntitledRootName && !root.HasSubrisks() && root.Weight() == 1 && root.Nature().isEmpty();
}

// Folder of checked-in malformed files, built from the QRV_TEST_DATA prefix.
const QString kBadFiles = QStringLiteral(QRV_TEST_DATA "/bad");

// Malformed files that once misbehaved, in tests/data/bad, each with what reading it gives: the
// message (%1 is the file's path), or for a file that loads, LoadedAs() of the profile. A new
// file there needs its row here.
struct BadFile {
    // File name inside kBadFiles, also used as the data row's name.
    const char* file;
    // An "Error..." message with %1 for the path, or else the LoadedAs text of the profile that
    // loads.
    const char* expected;
};
// badFiles treats a row as a failure when `expected` starts with "Error". everyBadFileHasARow
// sorts the names before comparing, so row order here does not matter but each name must match a
// file exactly.
constexpr BadFile kBadFileRows[] = {
    {"amount-overflow.qrv", "Error: Overflow in line 3: the BudgetValue '1E999' is too large"},
    {"binary.qrv", "Error: The file '%1' holds no risk profile"},
    {"bom-only.qrv", "1 risks, 0 employees: bom-only:1"},
    // Text of another editor after a UTF-8 mark: the mark once hid the top risk's line, and only
    // the first subrisk was read (a save then dropped the rest).
    {"bom-then-windows-1252.qrv", "4 risks, 0 employees: bom-then-windows-1252:4{Caf\u00E9:1{Inner:1},Second:1}"},
    // Cut off inside its risk blocks: loaded as whole, a save or merge would drop what it lost.
    {"cut-inside-blocks.qrv", "Error: The risk profile could not be opened due to an unexpected end of file"},
    {"deep-nesting.qrv", "Error: The risk profile is nested more than 1000 levels deep (line 2001)"},
    {"empty-employee-name.qrv", "Error: Error: Too many closing braces in file"},
    {"lone-cr-in-text.qrv", "2 risks, 0 employees: lone-cr-in-text:1{A:3} | one<0d>two"},
    {"nul-in-name.qrv", "2 risks, 0 employees: nul-in-name:1{A<00>B:2}"},
    {"staff-cut-short.qrv", "Error: The risk profile could not be opened due to an unexpected end of file"},
    {"stray-closing-brace.qrv", "Error: Error: Too many closing braces in file"},
    {"tolerable-underflow-after-staff.qrv",
     "Error: Overflow in line 9: the TolerableRisk '-40000' is not a whole number from -32768 to 32767"},
    // A text cut in the middle of a character: not UTF-8, so every byte is read as Windows-1252.
    {"truncated-utf8.qrv", "2 risks, 0 employees: truncated-utf8:1{Caf\u00C3\u00A9:1} | \u00E2\u201A"},
    {"weight-overflow.qrv", "Error: Overflow in line 5: the Weight '70000' is not a whole number from -32768 to 32767"},
};

// What a loaded profile holds, in short: counts, the start of its outline and the first
// subrisk's nature; control characters show as <hex>.
QString LoadedAs(const Profile& profile)
{
    // Example: bom-only.qrv gives "1 risks, 0 employees: bom-only:1". The outline is cut to 60
    // characters, so deep or long trees still fit in one row. The first subrisk's nature follows "
    // | " only when it is non-empty.
    const Risk& root = profile.RootRisk();
    QString text = QStringLiteral("%1 risks, %2 employees: ").arg(profile.RiskCount()).arg(profile.EmployeeList().size()) +
                   Outline(root).left(60);
    if (root.HasSubrisks() && !root.SubriskAt(0)->Nature().isEmpty())
        text += QStringLiteral(" | ") + root.SubriskAt(0)->Nature();
    QString shown;
    // Each character below 0x20 becomes two hex digits in angle brackets, for example a carriage
    // return as <0d>, so rows can hold control characters as plain text.
    for (const QChar c : text)
        shown += c.unicode() < 0x20 ? QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QChar(u'0')) : QString(c);
    return shown;
}

} // namespace

// Each test writes its files into dir_, a QTemporaryDir removed with the object. files_ numbers
// the folders that WriteFile makes.
class TestProfileReader : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Count of files written so far. It names the next folder.
    int files_ = 0;

    // Each file in a folder of its own, so the file name is free to choose.
    QString WriteFile(const QByteArray& bytes, const QString& name = QStringLiteral("File.qrv"))
    {
        // Pre-increment makes the first folder "1". A new folder per call lets names such as
        // ".qrv" or "Head Office.qrv" repeat without clashing.
        const QString folder = dir_.filePath(QString::number(++files_));
        QDir().mkpath(folder);
        const QString path = folder + u'/' + name;
        QFile file(path);
        // A failed open or short write aborts the whole run, so no test ever reads a partly
        // written file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    }

private slots:
    // Every test writes under dir_, so an unusable temporary folder stops the run before any test
    // starts.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void propertyLines_data();
    void propertyLines();
    void blockStructure_data();
    void blockStructure();
    void brokenFiles_data();
    void brokenFiles();
    void missingFile_data();
    void missingFile();
    void badFiles_data();
    void badFiles();
    void everyBadFileHasARow();
    void fileWithoutRisks_data();
    void fileWithoutRisks();
    void topRiskNamedAfterFile_data();
    void topRiskNamedAfterFile();
    void importReplacesSubrisksOnly();
    void encodings_data();
    void encodings();
    void roundTripKeepsEveryProperty();
    void namesAndValuesOnlyMatchesFullLoad_data();
    void namesAndValuesOnlyMatchesFullLoad();
    void deepNesting_data();
    void deepNesting();
    void manySiblings();
    void garbageLoadsOrFailsCleanly();
    void overlongLines_data();
    void overlongLines();
    void progressReportsEvery200Lines();
    void fileShortenedWhileReading();
};

// Each row is placed in the subrisk body by InSubrisk. The row names the property to read back and
// the text expected. The Weight rows show rounding half to even (2.5 gives 2, 3.5 gives 4),
// trailing text dropped ("7 kg" gives 7), inner blanks dropped ("1 2" gives 12) and exponents read
// ("1E2" gives 100).
void TestProfileReader::propertyLines_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");
    const QString weight = QStringLiteral("Weight");
    const QString tolerable = QStringLiteral("TolerableRisk");
    const QString is100 = QStringLiteral("Is100PerCentRisk");
    const QString due = QStringLiteral("DueDate");
    const QString nature = QStringLiteral("Nature");
    const QString references = QStringLiteral("References");

    QTest::newRow("Weight=2.5") << QByteArray("Weight=2.5") << weight << QStringLiteral("2");
    QTest::newRow("Weight=3.5") << QByteArray("Weight=3.5") << weight << QStringLiteral("4");
    QTest::newRow("Weight=abc") << QByteArray("Weight=abc") << weight << QStringLiteral("0");
    QTest::newRow("Weight=7 kg") << QByteArray("Weight=7 kg") << weight << QStringLiteral("7");
    QTest::newRow("Weight=1 2 (blanks inside)") << QByteArray("Weight=1 2") << weight << QStringLiteral("12");
    QTest::newRow("Weight=-32768") << QByteArray("Weight=-32768") << weight << QStringLiteral("-32768");
    QTest::newRow("Weight=32767") << QByteArray("Weight=32767") << weight << QStringLiteral("32767");
    QTest::newRow("Weight=1E2") << QByteArray("Weight=1E2") << weight << QStringLiteral("100");
    // "Weight =5" leaves the default 1: the blank makes it another key.
    QTest::newRow("Weight =5") << QByteArray("Weight =5") << weight << QStringLiteral("1");
    QTest::newRow("Weight= (empty)") << QByteArray("Weight=") << weight << QStringLiteral("1");
    // The two tabs InSubrisk adds put this '#' after indentation. Like "#Weight" as a key, it
    // changes nothing. The next row shows the column-one comment, where the later Weight=3
    // survives.
    QTest::newRow("indented # line") << QByteArray("\t#Weight=5") << weight << QStringLiteral("1");
    QTest::newRow("# in column one") << QByteArray("Weight=3\r\n#Weight=5") << weight << QStringLiteral("3");
    QTest::newRow("blanks before the key") << QByteArray("  \t Weight=5") << weight << QStringLiteral("5");
    QTest::newRow("unknown key") << QByteArray("Weigh=5") << weight << QStringLiteral("1");
    // Of two lines for one key the last one wins, 5 here.
    QTest::newRow("two Weight lines") << QByteArray("Weight=3\r\n\t\tWeight=5") << weight << QStringLiteral("5");

    QTest::newRow("TolerableRisk=35") << QByteArray("TolerableRisk=35") << tolerable << QStringLiteral("35");
    // Values outside 0 to 100 give 0, as the 150 and -1 rows show, while 100 itself is kept.
    QTest::newRow("TolerableRisk=150") << QByteArray("TolerableRisk=150") << tolerable << QStringLiteral("0");
    QTest::newRow("TolerableRisk=-1") << QByteArray("TolerableRisk=-1") << tolerable << QStringLiteral("0");
    QTest::newRow("TolerableRisk=100") << QByteArray("TolerableRisk=100") << tolerable << QStringLiteral("100");

    // Rows expecting "true" first set False, so the result comes from the tested line and not from
    // the default.
    QTest::newRow("Is100PerCentRisk=true") << QByteArray("Is100PerCentRisk=False\r\nIs100PerCentRisk=true") << is100
                                           << QStringLiteral("true");
    QTest::newRow("Is100PerCentRisk=1") << QByteArray("Is100PerCentRisk=1") << is100 << QStringLiteral("false");
    // Only the whole word counts, in any capitals.
    QTest::newRow("Is100PerCentRisk=Truex") << QByteArray("Is100PerCentRisk=Truex") << is100 << QStringLiteral("false");
    QTest::newRow("Is100PerCentRisk=Tru") << QByteArray("Is100PerCentRisk=Tru") << is100 << QStringLiteral("false");
    QTest::newRow("Is100PerCentRisk=tRUE") << QByteArray("Is100PerCentRisk=False\r\nIs100PerCentRisk=tRUE") << is100
                                           << QStringLiteral("true");
    QTest::newRow("Is100PerCentRisk=False") << QByteArray("Is100PerCentRisk=False") << is100 << QStringLiteral("false");
    // An empty value leaves the default, which is true.
    QTest::newRow("Is100PerCentRisk= (empty)") << QByteArray("Is100PerCentRisk=") << is100 << QStringLiteral("true");

    // Dates are day/month/year. The 1999 leap day and month 13 give an empty date, while
    // 29/02/2000 is kept.
    QTest::newRow("DueDate=30/09/1999") << QByteArray("DueDate=30/09/1999") << due << QStringLiteral("30/09/1999");
    QTest::newRow("DueDate=29/02/2000") << QByteArray("DueDate=29/02/2000") << due << QStringLiteral("29/02/2000");
    QTest::newRow("DueDate=31/13/1999") << QByteArray("DueDate=31/13/1999") << due << QString();
    QTest::newRow("DueDate=29/02/1999") << QByteArray("DueDate=29/02/1999") << due << QString();
    QTest::newRow("DueDate= (empty)") << QByteArray("DueDate=") << due << QString();
    // An invalid later line leaves the date set before it.
    QTest::newRow("invalid DueDate keeps the date") << QByteArray("DueDate=30/09/1999\r\nDueDate=soon") << due
                                                    << QStringLiteral("30/09/1999");

    QTest::newRow("BudgetValue=1234.56") << QByteArray("BudgetValue=1234.56") << QStringLiteral("BudgetValue")
                                         << QStringLiteral("1234.56");
    QTest::newRow("BudgetValue=1E+15") << QByteArray("BudgetValue=1E+15") << QStringLiteral("BudgetValue")
                                       << QStringLiteral("1e+15");
    // Text that is no number gives 0 rather than an error.
    QTest::newRow("BudgetValue=abc") << QByteArray("BudgetValue=abc") << QStringLiteral("BudgetValue") << QStringLiteral("0");
    QTest::newRow("ActualValue=-80") << QByteArray("ActualValue=-80") << QStringLiteral("ActualValue") << QStringLiteral("-80");

    // "@@@@" is how an empty text line is written. Alone it leaves Nature empty, and repeated
    // Nature lines join with CR LF.
    QTest::newRow("Nature=@@@@") << QByteArray("Nature=@@@@") << nature << QString();
    // The value is everything after the first '=', blanks included.
    QTest::newRow("Nature with =") << QByteArray("Nature=a=b") << nature << QStringLiteral("a=b");
    QTest::newRow("Nature keeps blanks") << QByteArray("Nature=  x  ") << nature << QStringLiteral("  x  ");
    QTest::newRow("two Nature lines") << QByteArray("Nature=one\r\n\t\tNature=two") << nature
                                      << QStringLiteral("one\r\ntwo");
    // An empty line before any text is dropped, while one between texts is kept, as the next row
    // shows.
    QTest::newRow("leading empty line lost") << QByteArray("Nature=@@@@\r\nNature=two") << nature << QStringLiteral("two");
    QTest::newRow("empty line inside") << QByteArray("Nature=one\r\nNature=@@@@\r\nNature=three") << nature
                                       << QStringLiteral("one\r\n\r\nthree");
    {
        // Far beyond the room a short text is given, with empty lines on the way.
        QByteArray lines;
        QStringList pieces;
        for (int i = 0; i < 2000; ++i) {
            const bool empty = i % 7 == 3;
            lines += (i ? "\r\n\t\tNature=" : "Nature=") + (empty ? QByteArray("@@@@") : "line " + QByteArray::number(i));
            pieces << (empty ? QString() : QStringLiteral("line %1").arg(i));
        }
        QTest::newRow("2000 Nature lines") << lines << nature << pieces.join(QStringLiteral("\r\n"));
    }

    // The marker at the start of a ReferenceFile is replaced by kAppPath and backslashes become
    // slashes. URLs and the marker in other capitals stay as written, as the next two rows show.
    QTest::newRow("file in the program folder")
        << QByteArray("ReferenceFile=[QRV_STARUP_DIRECTORY]\\sub\\file.doc") << references
        << QStringLiteral("File:/opt/quorvane/sub/file.doc");
    QTest::newRow("URL with the folder marker")
        << QByteArray("ReferenceURL=[QRV_STARUP_DIRECTORY]\\sub\\file.doc") << references
        << QStringLiteral("URL:[QRV_STARUP_DIRECTORY]\\sub\\file.doc");
    QTest::newRow("marker in other capitals")
        << QByteArray("ReferenceFile=[qrv_starup_directory]\\a.doc") << references
        << QStringLiteral("File:[qrv_starup_directory]\\a.doc");
    // File and URL references keep one shared order, the order of the file.
    QTest::newRow("references in file order")
        << QByteArray("ReferenceURL=http://a\r\nReferenceFile=C:\\Docs\\plan.doc\r\nReferenceURL=http://b") << references
        << QStringLiteral("URL:http://a;File:C:\\Docs\\plan.doc;URL:http://b");
    QTest::newRow("Manager1") << QByteArray("Manager1=Jane Doe") << QStringLiteral("Manager1") << QStringLiteral("Jane Doe");
}

// The file's top risk "Top" becomes the root, so its one subrisk "Sub" holds the tested property.
void TestProfileReader::propertyLines()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, property);
    QFETCH(QString, expected);
    Profile profile;
    QCOMPARE(LoadProfileFile(profile, WriteFile(InSubrisk(lines)), nullptr, Environment()), QString());
    QCOMPARE(profile.RootRisk().SubriskCount(), 1);
    QCOMPARE(DescribeProperty(*profile.RootRisk().SubriskAt(0), property), expected);
}

// Outlines start with "File" because WriteFile's default name File.qrv names the root.
void TestProfileReader::blockStructure_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("outline");
    QTest::newRow("nested blocks") << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t\tRisk=B\r\n\t\t{\r\n\t\t}\r\n\t}\r\n"
                                                 "\tRisk=C\r\n\t{\r\n\t}\r\n}\r\n")
                                   << QStringLiteral("File:1{A:1{B:1},C:1}");
    // Opening braces are not needed. A Risk= line starts a risk and each closing brace ends one,
    // so this gives the same tree as the row above.
    QTest::newRow("no opening braces") << QByteArray("Risk=T\r\n\tRisk=A\r\n\t\tRisk=B\r\n\t\t}\r\n\t}\r\n"
                                                     "\tRisk=C\r\n\t}\r\n}\r\n")
                                       << QStringLiteral("File:1{A:1{B:1},C:1}");
    // A property after a subrisk's block applies to the risk enclosing it: A gets weight 7.
    QTest::newRow("property after a subrisk block")
        << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t\tRisk=B\r\n\t\t{\r\n\t\t}\r\n\t\tWeight=7\r\n\t}\r\n}\r\n")
        << QStringLiteral("File:1{A:7{B:1}}");
    // Properties before the first Risk= line belong to no risk and are dropped. The root keeps
    // weight 1.
    QTest::newRow("properties before the first risk")
        << QByteArray("Weight=9\r\nNature=lost\r\nRisk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t}\r\n}\r\n")
        << QStringLiteral("File:1{A:1}");
    // Only the first top block is read. Later risks, a staff block, extra closing braces and even
    // an out-of-range Weight after it give no error and no effect.
    QTest::newRow("lines after the first block")
        << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t}\r\n}\r\nRisk=U\r\n{\r\n\tRisk=V\r\n\t{\r\n\t}\r\n}\r\n"
                      "EmployeeDefinitions=\r\n{\r\n\tEmployee=Late\r\n\t{\r\n\t}\r\n}\r\n}\r\n}\r\nWeight=70000\r\n")
        << QStringLiteral("File:1{A:1}");
    // "Risk=" starts no risk, so Weight=6 lands on A. The next closing brace ends A and the one
    // after ends T, which leaves C outside the first block, where it is ignored.
    QTest::newRow("Risk= starts no risk")
        << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t\tRisk=\r\n\t\t{\r\n\t\t\tWeight=6\r\n\t\t}\r\n\t}\r\n"
                      "\tRisk=C\r\n\t{\r\n\t}\r\n}\r\n")
        << QStringLiteral("File:1{A:6}");
    // An indented "#Risk=X" and "#}" are neither comments nor a risk nor a closing brace. The
    // outline holds only A.
    QTest::newRow("indented # is no comment") << QByteArray("Risk=T\r\n{\r\n\t#Risk=X\r\n\t#}\r\n\tRisk=A\r\n\t{\r\n\t}\r\n}\r\n")
                                              << QStringLiteral("File:1{A:1}");
    // A staff block inside a risk block adds no employees, which blockStructure checks, and the
    // risk after it still loads.
    QTest::newRow("staff block inside a risk block")
        << QByteArray("Risk=T\r\n{\r\n\tEmployeeDefinitions=\r\n\t{\r\n\t}\r\n\tRisk=A\r\n\t{\r\n\t}\r\n}\r\n")
        << QStringLiteral("File:1{A:1}");
}

// Besides the outline, an open must add no staff here and leave ProfileModified unset.
void TestProfileReader::blockStructure()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, outline);
    Profile profile;
    QCOMPARE(LoadProfileFile(profile, WriteFile(bytes), nullptr, Environment()), QString());
    QCOMPARE(Outline(profile.RootRisk()), outline);
    QVERIFY(profile.EmployeeList().empty());
    QVERIFY(!profile.ProfileModified);
}

// `employees` counts staff read before any failure. They stay in the profile even when the risk
// tree is left untouched.
void TestProfileReader::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // the whole message, or with `exact` false a part of it
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("employees"); // in the staff file after a full load
    const QString braces = QStringLiteral("Error: Error: Too many closing braces in file");
    const QString endOfFile =
        QStringLiteral("Error: The risk profile could not be opened due to an unexpected end of file");

    // A closing brace before any risk fails the load. The message reads "Error: Error: ..."
    // exactly as compared.
    QTest::newRow("stray brace before the first risk") << QByteArray("# header\r\n}\r\nRisk=T\r\n{\r\n}\r\n") << braces << true << 0;
    QTest::newRow("stray brace after the staff block")
        << QByteArray("EmployeeDefinitions=\r\n{\r\n\tEmployee=Jane\r\n\t{\r\n\t}\r\n}\r\n}\r\nRisk=T\r\n{\r\n}\r\n")
        << braces << true << 1;
    // An Employee= line with no name ends the staff block, so the closing braces after it are
    // stray and nothing is kept.
    QTest::newRow("Employee= ends the staff block early")
        << QByteArray("EmployeeDefinitions=\r\n{\r\n\tEmployee=\r\n\t{\r\n\t\tTitle=Boss\r\n\t}\r\n}\r\n"
                      "Risk=T\r\n{\r\n}\r\n")
        << braces << true << 0;
    // Jane and Bob were read before the file ended, so both stay although the load fails.
    QTest::newRow("end of file in the staff block")
        << QByteArray("EmployeeDefinitions=\r\n{\r\n\tEmployee=Jane\r\n\t{\r\n\t\tTitle=Boss\r\n\t}\r\n\tEmployee=Bob\r\n")
        << endOfFile << true << 2;
    QTest::newRow("end of file after EmployeeDefinitions") << QByteArray("EmployeeDefinitions=") << endOfFile << true << 0;
    // Out-of-range numbers fail with the file line that holds them. With `exact` false only
    // "Error: " and that part of the message are checked.
    QTest::newRow("weight too large") << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t\tWeight=70000\r\n\t}\r\n}\r\n")
                                      << QStringLiteral("line 5") << false << 0;
    QTest::newRow("tolerable risk too small")
        << QByteArray("EmployeeDefinitions=\r\n{\r\n\tEmployee=Jane\r\n\t{\r\n\t}\r\n}\r\nRisk=T\r\n{\r\n"
                      "\tTolerableRisk=-40000\r\n}\r\n")
        << QStringLiteral("line 9") << false << 1;
    QTest::newRow("amount too large") << QByteArray("Risk=T\r\n{\r\n\tBudgetValue=1E999\r\n}\r\n") << QStringLiteral("line 3")
                                      << false << 0;
    // The trailing bytes are not UTF-8, yet the overflow is reported on the file's third line as
    // in a UTF-8 file.
    QTest::newRow("weight too large in a Windows-1252 file")
        << QByteArray("Risk=Cafe\r\n{\r\n\tWeight=99999 \xE9t\xE9\r\n}\r\n") << QStringLiteral("line 3") << false << 0;
    // The mark is skipped whatever the encoding of the rest, so the first line is read as in a
    // UTF-8 file (here it fails as there).
    QTest::newRow("byte-order mark before Windows-1252 bytes")
        << QByteArray("\xEF\xBB\xBFWeight=70000\r\nRisk=T\r\n{\r\n\tRisk=Caf\xE9\r\n\t{\r\n\t}\r\n}\r\n")
        << QStringLiteral("line 1") << false << 0;
    // Cut off inside its risk blocks: read as whole, a save would drop what was lost.
    QTest::newRow("end of file inside blocks") << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n") << endOfFile << true << 0;
    // The file ends after A's closing brace but before the top block's, and that too counts as an
    // unexpected end.
    QTest::newRow("end of file before the top block's brace")
        << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t}\r\n") << endOfFile << true << 0;
    QTest::newRow("end of file inside blocks after the staff block")
        << QByteArray("EmployeeDefinitions=\r\n{\r\n\tEmployee=Jane\r\n\t{\r\n\t}\r\n}\r\nRisk=T\r\n{\r\n\tRisk=A\r\n")
        << endOfFile << true << 1;
    // Files that load, for the comparison with a names-and-values read.
    QTest::newRow("no final line break") << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t}\r\n}") << QString() << true << 0;

    // Extra closing braces after the first top block are ignored, as in blockStructure.
    QTest::newRow("braces after the first block") << QByteArray("Risk=T\r\n{\r\n}\r\n}\r\n}\r\n") << QString() << true << 0;
}

void TestProfileReader::brokenFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, exact);
    QFETCH(int, employees);
    const QString path = WriteFile(bytes);
    // Taken before loading so the test can show that reading does not write or touch the file.
    const QDateTime modified = QFileInfo(path).lastModified();

    Profile profile;
    // Set before loading so a failed load can be shown to keep the flag, which is checked after
    // the untouched tree.
    profile.SetModified();
    const QString result = LoadProfileFile(profile, path, nullptr, Environment());
    if (exact) {
        QCOMPARE(result, message);
    } else {
        QVERIFY2(result.startsWith(QStringLiteral("Error: ")) && result.contains(message), qPrintable(result));
    }
    QCOMPARE(int(profile.EmployeeList().size()), employees);
    if (!message.isEmpty()) {
        QVERIFY(IsUntouched(profile));
        QVERIFY(profile.ProfileModified);
    }
    QCOMPARE(ReadBytes(path), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), modified);

    Profile listed;
    // The names-and-values read must fail or succeed with the same message. It never fills the
    // staff list, even for files that hold staff.
    QCOMPARE(LoadProfileFile(listed, path, nullptr, Environment(true)), result);
    QVERIFY(listed.EmployeeList().empty());
    if (!message.isEmpty())
        QVERIFY(IsUntouched(listed));
}

void TestProfileReader::missingFile_data()
{
    // Messages carry a numeric code and a bare CR between their two parts. %1 is replaced by the
    // full path.
    QTest::addColumn<QString>("name"); // in the test's folder: "pipe", "device" and "huge.qrv" are there
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringLiteral("nowhere/Missing.qrv")
                                  << QStringLiteral("Error 53: Could not open file '%1'.\rFile not found");
    // Read without end, or waiting for a writer.
    const QString special =
        QStringLiteral("Error 75: Could not open file '%1'.\rPath/File access error: the path is not a regular file");
    QTest::newRow("a pipe") << QStringLiteral("pipe") << special;
    QTest::newRow("a device") << QStringLiteral("device") << special;
    // One byte above 1 GiB (a sparse file: it takes no room on the disk).
    QTest::newRow("too large") << QStringLiteral("huge.qrv")
                               << QStringLiteral("Error 7: Could not open file '%1'.\rThe file is too large to be a "
                                                 "risk profile");
}

// Each run makes a pipe and tries to make a device node in its own folder. When the node cannot be
// made only the "device" row is skipped.
void TestProfileReader::missingFile()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(MakePipe(folder.filePath(QStringLiteral("pipe"))));
    if (!MakeFullDevice(folder.filePath(QStringLiteral("device"))) && name == u"device")
        QSKIP("this user may not make device nodes");
    const QString path = folder.filePath(name);
    if (name == u"huge.qrv") {
        QFile huge(path);
        // One byte over MaximumProfileFileSize. The load must refuse it by size alone.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(MaximumProfileFileSize + 1));
    }
    Profile profile;
    // Captured so the test can show that a failed load keeps the root's key.
    const QString key = profile.RootRisk().Key();
    QCOMPARE(LoadProfileFile(profile, path, nullptr, Environment()), message.arg(path));
    QVERIFY(IsUntouched(profile));
    QCOMPARE(profile.RootRisk().Key(), key);
    // A failed load neither creates the missing file nor removes the pipe, device or large file.
    QCOMPARE(QFileInfo::exists(path), name != u"nowhere/Missing.qrv");
}

void TestProfileReader::badFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    for (const BadFile& row : kBadFileRows)
        QTest::newRow(row.file) << QString::fromLatin1(row.file) << QString::fromUtf8(row.expected);
}

// Expected errors are compared after %1 is filled with the path. Files that load must give exactly
// the row's LoadedAs text.
void TestProfileReader::badFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    const QString path = kBadFiles + u'/' + file;
    const QByteArray bytes = ReadBytes(path);
    // Checked so a row whose file is gone fails here instead of as a confusing message mismatch.
    QVERIFY(QFileInfo(path).isFile());

    Profile profile;
    profile.SetModified();
    const QString message = LoadProfileFile(profile, path, nullptr, Environment());
    if (expected.startsWith(QStringLiteral("Error"))) {
        QCOMPARE(message, expected.arg(path));
        QVERIFY(IsUntouched(profile));
    } else {
        QCOMPARE(message, QString());
        QCOMPARE(LoadedAs(profile), expected);
    }
    // A names-and-values read agrees, and reading never changes the file.
    Profile listed;
    QCOMPARE(LoadProfileFile(listed, path, nullptr, Environment(true)), message);
    // Only a successful load has a tree worth comparing. After a failure both profiles are
    // untouched anyway.
    if (message.isEmpty())
        QCOMPARE(Snapshot(listed.RootRisk(), true), Snapshot(profile.RootRisk(), true));
    QCOMPARE(ReadBytes(path), bytes);
}

// A file added to the folder without a row, or a row left without its file, makes the two sorted
// lists differ.
void TestProfileReader::everyBadFileHasARow()
{
    QStringList rows;
    for (const BadFile& row : kBadFileRows)
        rows << QString::fromLatin1(row.file);
    rows.sort();
    QCOMPARE(QDir(kBadFiles).entryList(QDir::Files, QDir::Name), rows);
}

// Empty, blank, mark-only and staff-only files load as a profile with no risks. Comments, plain
// text and binary data are refused.
void TestProfileReader::fileWithoutRisks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("employees");
    QTest::addColumn<bool>("refused"); // not a profile: nothing may replace it unasked
    QTest::newRow("empty") << QByteArray() << 0 << false;
    QTest::newRow("blank lines") << QByteArray("\r\n \t\r\n\r\n") << 0 << false;
    QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << 0 << false;
    QTest::newRow("staff only") << QByteArray("# staff\r\nEmployeeDefinitions=\r\n{\r\n\tEmployee=Jane\r\n\t{\r\n\t}\r\n}\r\n") << 1
                                << false;
    QTest::newRow("comments") << QByteArray("#-----\r\n#  Risk Profile\r\n") << 0 << true;
    QTest::newRow("plain text") << QByteArray("Dear colleague,\nthe plan is attached.\n") << 0 << true;
    // The length is given because the bytes hold NULs, where the literal alone would stop.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff", 17) << 0 << true;
}

// Accepted files give a lone root named after the file ("Empty" from Empty.qrv) with its key,
// weight 1 and 100% flag kept, plus any staff the file holds.
void TestProfileReader::fileWithoutRisks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, employees);
    QFETCH(bool, refused);
    Profile profile;
    const QString key = profile.RootRisk().Key();
    const QString path = WriteFile(bytes, QStringLiteral("Empty.qrv"));
    const QString message = LoadProfileFile(profile, path, nullptr, Environment());
    if (refused) {
        // The refusal names the path, and the profile and the file both stay as they were.
        QCOMPARE(message, QStringLiteral("Error: The file '") + path + QStringLiteral("' holds no risk profile"));
        QVERIFY(IsUntouched(profile));
        QCOMPARE(ReadBytes(path), bytes);
        return;
    }
    QCOMPARE(message, QString());
    const Risk& root = profile.RootRisk();
    QCOMPARE(root.Name(), QStringLiteral("Empty"));
    QCOMPARE(root.Key(), key);
    QVERIFY(!root.HasSubrisks());
    QCOMPARE(root.Weight(), std::int16_t(1));
    QVERIFY(root.Is100PerCentRisk());
    QVERIFY(root.Nature().isEmpty() && root.References().isEmpty() && root.GetDueDate().isEmpty());
    QCOMPARE(int(profile.EmployeeList().size()), employees);
    QCOMPARE(profile.RiskCount(), 1);
}

// Only a final .qrv, in any capitals, is cut. "old.qrv.qrv" loses one, "notes.txt" keeps its whole
// name, and ".qrv" stays whole.
void TestProfileReader::topRiskNamedAfterFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("rootName");
    QTest::newRow("plain") << QStringLiteral("Head Office.qrv") << QStringLiteral("Head Office");
    QTest::newRow("capitals") << QStringLiteral("PLAN.QRV") << QStringLiteral("PLAN");
    QTest::newRow("mixed capitals") << QStringLiteral("plan.Qrv") << QStringLiteral("plan");
    QTest::newRow("other extension") << QStringLiteral("notes.txt") << QStringLiteral("notes.txt");
    QTest::newRow("double extension") << QStringLiteral("old.qrv.qrv") << QStringLiteral("old.qrv");
    // A name is never empty: a risk written as "Risk=" would not load back.
    QTest::newRow("extension only") << QStringLiteral(".qrv") << QStringLiteral(".qrv");
    // A line break in the file name becomes a blank in the root's name.
    QTest::newRow("line break") << QStringLiteral("a\nb.qrv") << QStringLiteral("a b");
}

// The file's top risk "Not the name" gives the root only its properties. The name comes from the
// file, the key stays the root's own, and the open clears the modified flag set before it.
void TestProfileReader::topRiskNamedAfterFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, rootName);
    const QByteArray bytes("EmployeeDefinitions=\r\n{\r\n\tEmployee=Jane\r\n\t{\r\n\t}\r\n}\r\n"
                           "Risk=Not the name\r\n{\r\n\tIs100PerCentRisk=False\r\n\tNature=Top\r\n\tWeight=7\r\n"
                           "\tTolerableRisk=30\r\n\tDueDate=30/09/1999\r\n\tRiskManagementNotes=Plan\r\n"
                           "\tBudgetText=Order\r\n\tBudgetValue=2500\r\n\tActualText=Paid\r\n\tActualValue=12.5\r\n"
                           "\tManager1=Jane\r\n\tManager2=Jane\r\n\tReferenceURL=http://a\r\n"
                           "\tRisk=Child\r\n\t{\r\n\t}\r\n}\r\n");
    Profile profile;
    const QString rootKey = profile.RootRisk().Key();
    profile.SetModified();
    QCOMPARE(LoadProfileFile(profile, WriteFile(bytes, fileName), nullptr, Environment()), QString());
    QVERIFY(!profile.ProfileModified);
    const Risk& root = profile.RootRisk();
    QCOMPARE(root.Name(), rootName);
    QCOMPARE(root.Key(), rootKey);
    // Field by field: depth 0, the file's name, one subrisk, weight 7, flag F, tolerable risk 30,
    // budget 2500, actual 12.5, then the texts, both managers and the one URL.
    QCOMPARE(Snapshot(root).first(),
             QStringLiteral("0|") + rootName +
                 QStringLiteral("|1|7|F|30|2500|12.5|Top|30/09/1999|Plan|Order|Paid|Jane|Jane|URL:http://a"));
    const Risk* child = root.SubriskAt(0);
    QCOMPARE(child->Name(), QStringLiteral("Child"));
    QCOMPARE(child->Parent(), &root);
    // The child's key must find the child, so loading registers every new risk for lookup.
    QCOMPARE(profile.GetRiskByKey(child->Key()), child);
    QCOMPARE(profile.RiskCount(), 2);
}

// Importing into Target replaces only its subrisks with those of the file's top risk. Target keeps
// its own weight, nature and manager, the file's staff is not taken (Jane's title stays), and
// imported risks lose their managers. Each removed risk is logged.
void TestProfileReader::importReplacesSubrisksOnly()
{
    QTemporaryDir logDir;
    ActivityLog log;
    // An empty string means the log opened. The log then starts with "Session started".
    QCOMPARE(log.OpenLog(logDir.filePath(QStringLiteral("activity.log"))), QString());

    Profile profile;
    Employee& jane = profile.CreateEmployee(QStringLiteral("Jane"));
    jane.Title = QStringLiteral("IT Manager");
    Risk& root = profile.RootRisk();
    Risk& target = profile.CreateRisk(QStringLiteral("Target"), root);
    target.SetWeight(5);
    target.Nature() = QStringLiteral("Own text");
    target.SetManager(1, QStringLiteral("Jane"));
    Risk& old1 = profile.CreateRisk(QStringLiteral("Old 1"), target);
    profile.CreateRisk(QStringLiteral("Old 1a"), old1);
    profile.CreateRisk(QStringLiteral("Old 2"), target);
    profile.CreateRisk(QStringLiteral("Sibling"), root);
    const QStringList staffBefore = StaffSnapshot(profile);

    const QByteArray bytes("EmployeeDefinitions=\r\n{\r\n\tEmployee=Bob\r\n\t{\r\n\t\tTitle=Clerk\r\n\t}\r\n"
                           "\tEmployee=Jane\r\n\t{\r\n\t\tTitle=Changed\r\n\t}\r\n}\r\n"
                           "Risk=Imported top\r\n{\r\n\tWeight=9\r\n\tNature=Not taken\r\n\tManager1=Bob\r\n"
                           "\tRisk=New 1\r\n\t{\r\n\t\tWeight=3\r\n\t\tManager1=Bob\r\n\t\tManager2=Jane\r\n"
                           "\t\tRisk=New 1a\r\n\t\t{\r\n\t\t\tManager2=Bob\r\n\t\t}\r\n\t}\r\n"
                           "\tRisk=New 2\r\n\t{\r\n\t}\r\n}\r\n");
    const QString path = WriteFile(bytes, QStringLiteral("Branch.qrv"));
    LoadEnvironment env = Environment();
    env.Log = &log;
    // Passing &target makes this an import into Target rather than an open of the whole profile.
    QCOMPARE(LoadProfileFile(profile, path, &target, env), QString());

    QVERIFY(profile.ProfileModified);
    // Sibling outside the target is kept, and New 1 keeps weight 3 from the file.
    QCOMPARE(Outline(root), QStringLiteral("Entity Risks:1{Target:5{New 1:3{New 1a:1},New 2:1},Sibling:1}"));
    QCOMPARE(target.Nature(), QStringLiteral("Own text"));
    QCOMPARE(target.Manager(1), QStringLiteral("Jane"));
    QCOMPARE(StaffSnapshot(profile), staffBefore);
    QSet<QString> keys;
    ForEachPreOrder(root, [&](const Risk& risk, int) {
        QVERIFY(risk.Manager(1).isEmpty() || &risk == &target);
        QVERIFY(risk.Manager(2).isEmpty());
        keys.insert(risk.Key());
        QCOMPARE(profile.GetRiskByKey(risk.Key()), &risk);
    });
    // Root, Target, New 1, New 1a, New 2 and Sibling make six risks, each with its own key.
    QCOMPARE(keys.size(), 6);
    QCOMPARE(profile.RiskCount(), 6);
    QCOMPARE(target.SubriskAt(0)->Parent(), &target);

    log.Close();
    // Old 1a is logged before its parent Old 1, then Old 2.
    QCOMPARE(ReadBytes(log.LogFilePath()),
             QByteArray("Session started\r\nDeleted risk 'Old 1a'\r\nDeleted risk 'Old 1'\r\nDeleted risk 'Old 2'\r\n"));
}

// UTF-8 with or without the mark and Windows-1252 bytes must give the same name and nature. Files
// ending lines with CR alone or LF alone split lines there too, and repeated Nature lines still
// join with CR LF.
void TestProfileReader::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nature");
    const QString cafe = QStringLiteral("Caf\u00e9");
    const QString euro = QStringLiteral("\u20ac 5\r\nline two");
    QTest::newRow("UTF-8") << QByteArray("Risk=T\r\n{\r\n\tRisk=Caf\xC3\xA9\r\n\t{\r\n\t\tNature=\xE2\x82\xAC 5\r\n"
                                         "\t\tNature=line two\r\n\t}\r\n}\r\n")
                           << cafe << euro;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFRisk=T\r\n{\r\n\tRisk=Caf\xC3\xA9\r\n\t{\r\n"
                                                  "\t\tNature=\xE2\x82\xAC 5\r\n\t\tNature=line two\r\n\t}\r\n}\r\n")
                                    << cafe << euro;
    QTest::newRow("Windows-1252") << QByteArray("Risk=T\r\n{\r\n\tRisk=Caf\xE9\r\n\t{\r\n\t\tNature=\x80 5\r\n"
                                                "\t\tNature=line two\r\n\t}\r\n}\r\n")
                                  << cafe << euro;
    QTest::newRow("CJK in UTF-8") << QByteArray("Risk=T\r\n{\r\n\tRisk=\xE9\xA3\x8E\xE9\x99\xA9\r\n\t{\r\n\t}\r\n}\r\n")
                                  << QStringLiteral("\u98ce\u9669") << QString();
    QTest::newRow("CR only") << QByteArray("Risk=T\r{\r\tRisk=A\r\t{\r\t\tNature=one\r\t\tNature=two\r\t}\r}\r")
                             << QStringLiteral("A") << QStringLiteral("one\r\ntwo");
    QTest::newRow("LF only") << QByteArray("Risk=T\n{\n\tRisk=A\n\t{\n\t\tNature=one\n\t\tNature=two\n\t}\n}\n")
                             << QStringLiteral("A") << QStringLiteral("one\r\ntwo");
    // In a CR LF file a lone LF or CR is part of the text, not a line end.
    QTest::newRow("lone LF and CR inside a CR LF file")
        << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t\tNature=a\nb\rc\r\n\t}\r\n}\r\n") << QStringLiteral("A")
        << QStringLiteral("a\nb\rc");
    QTest::newRow("no final line break") << QByteArray("Risk=T\r\n{\r\n\tRisk=A\r\n\t{\r\n\t\tNature=end\r\n\t}\r\n}") << QStringLiteral("A")
                                         << QStringLiteral("end");
}

void TestProfileReader::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, nature);
    Profile profile;
    QCOMPARE(LoadProfileFile(profile, WriteFile(bytes), nullptr, Environment()), QString());
    QCOMPARE(profile.RootRisk().SubriskCount(), 1);
    QCOMPARE(profile.RootRisk().SubriskAt(0)->Name(), name);
    QCOMPARE(profile.RootRisk().SubriskAt(0)->Nature(), nature);
}

// A generated profile is changed to cover edge cases: an empty line and non-ASCII text, a subrisk
// with only a secondary manager, one with no references, and an employee with only a name. It is
// then saved, loaded and saved again.
void TestProfileReader::roundTripKeepsEveryProperty()
{
    Profile original;
    FillGeneratedProfile(original, 300);
    original.RootRisk().Nature() += QStringLiteral("\r\n\r\nAfter an empty line\r\n\u00e9t\u00e9 \u20ac");
    original.RootRisk().SubriskAt(1)->SetManager(1, QString()); // only a secondary manager
    original.RootRisk().SubriskAt(2)->References().clear();
    original.CreateEmployee(QStringLiteral("Empty"));
    const QString path = dir_.filePath(QStringLiteral("Generated.qrv"));
    original.CurrentProfileFile = path;
    // Both saves use the same clock, so the byte comparison at the end does not depend on when the
    // test runs.
    const FixedClock clock(QDate(1999, 3, 31));
    QCOMPARE(WriteProfileFile(path, original, original.RootRisk(), true, AllPropertyFlags(false), clock, nullptr),
             QString());

    Profile loaded;
    loaded.CurrentProfileFile = path;
    QCOMPARE(LoadProfileFile(loaded, path, nullptr, Environment()), QString());
    // The loaded root is named after the file, so the original name is put back before the
    // snapshots are compared.
    QCOMPARE(loaded.RootRisk().Name(), QStringLiteral("Generated"));
    loaded.RootRisk().Name() = original.RootRisk().Name();
    QCOMPARE(Snapshot(loaded.RootRisk()), Snapshot(original.RootRisk()));
    QCOMPARE(StaffSnapshot(loaded), StaffSnapshot(original));
    QCOMPARE(loaded.RiskCount(), original.RiskCount());

    // Keys are new but unique, and every risk is found by its key.
    QSet<QString> keys;
    bool found = true;
    ForEachPreOrder(loaded.RootRisk(), [&](const Risk& risk, int) {
        keys.insert(risk.Key());
        found = found && loaded.GetRiskByKey(risk.Key()) == &risk;
    });
    QVERIFY(found);
    QCOMPARE(keys.size(), loaded.RiskCount());

    // Saved again, the file is the same byte for byte.
    const QString again = dir_.filePath(QStringLiteral("again/Generated.qrv"));
    QVERIFY(QDir().mkpath(QFileInfo(again).path()));
    QCOMPARE(WriteProfileFile(again, loaded, loaded.RootRisk(), true, AllPropertyFlags(false), clock, nullptr),
             QString());
    QCOMPARE(ReadBytes(again), ReadBytes(path));
}

// The row names record which encoding EncodeText is expected to choose. The first generated text
// has only accented Latin letters, while the second adds Greek letters.
void TestProfileReader::namesAndValuesOnlyMatchesFullLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    Profile generated;
    FillGeneratedProfile(generated, 120);
    generated.RootRisk().SubriskAt(0)->Name() = QStringLiteral("\u00c9t\u00e9 caf\u00e9");
    QTest::newRow("generated, Windows-1252")
        << EncodeText(MakeProfileText(generated, generated.RootRisk(), true, AllPropertyFlags(false), {}));
    generated.RootRisk().SubriskAt(1)->Name() = QStringLiteral("\u039a\u03af\u03bd\u03b4\u03c5\u03bd\u03bf\u03c2");
    QTest::newRow("generated, UTF-8 with BOM")
        << EncodeText(MakeProfileText(generated, generated.RootRisk(), true, AllPropertyFlags(false), {}));
    QTest::newRow("accented names, Windows-1252")
        << QByteArray("Risk=T\r\n{\r\n\tWeight=3\r\n\tRisk=Caf\xE9\r\n\t{\r\n\t\tWeight=2\r\n\t\tTolerableRisk=40\r\n"
                      "\t\tRisk=Stra\xDF" "e\r\n\t\t{\r\n\t\t\tBudgetValue=12.5\r\n\t\t\tActualValue=-3\r\n\t\t}\r\n\t}\r\n}\r\n");
    QTest::newRow("accented names, UTF-8") << QByteArray("Risk=T\r\n{\r\n\tRisk=Caf\xC3\xA9\r\n\t{\r\n\t\tWeight=2\r\n"
                                                         "\t\tNature=\xE9t\xE9\r\n\t}\r\n}\r\n");
    QTest::newRow("high bytes in texts only")
        << QByteArray("Risk=T\r\n{\r\n\tRisk=Plain\r\n\t{\r\n\t\tNature=\xE9t\xE9\r\n\t\tIs100PerCentRisk=False\r\n\t}\r\n}\r\n");
}

void TestProfileReader::namesAndValuesOnlyMatchesFullLoad()
{
    QFETCH(QByteArray, bytes);
    const QString path = WriteFile(bytes);
    Profile full;
    QCOMPARE(LoadProfileFile(full, path, nullptr, Environment()), QString());
    Profile listed;
    QCOMPARE(LoadProfileFile(listed, path, nullptr, Environment(true)), QString());
    QVERIFY(full.RootRisk().HasSubrisks());
    QCOMPARE(Snapshot(listed.RootRisk(), true), Snapshot(full.RootRisk(), true));
    // Follows the first subrisk at each level. A replacement character in a name would mean bytes
    // were decoded in the wrong encoding.
    for (const Risk* risk = full.RootRisk().SubriskAt(0); risk; risk = risk->HasSubrisks() ? risk->SubriskAt(0) : nullptr)
        QVERIFY2(!risk->Name().contains(QChar::ReplacementCharacter), qPrintable(risk->Name()));
}

void TestProfileReader::deepNesting_data()
{
    // Files of `depth` nested risk blocks, opened or imported into a risk `targetLevel` deep (the
    // top risk is level 1; 0: opened).
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("targetLevel");
    QTest::addColumn<QString>("error");
    QTest::newRow("1000 levels") << 1000 << 0 << QString();
    QTest::newRow("1001 levels") << 1001 << 0
                                 << QStringLiteral("Error: The risk profile is nested more than 1000 levels deep (line 2001)");
    QTest::newRow("100,000 levels") << 100000 << 0
                                    << QStringLiteral("Error: The risk profile is nested more than 1000 levels deep (line 2001)");
    // The file's top risk stands for the target: its subrisks land one level below the target.
    QTest::newRow("import up to the limit") << 998 << 3 << QString();
    QTest::newRow("import past the limit")
        << 999 << 3 << QStringLiteral("Error: The imported risks would nest the risk profile more than 1000 levels deep (line 1997)");
    QTest::newRow("import of 1001 levels")
        << 1001 << 2 << QStringLiteral("Error: The imported risks would nest the risk profile more than 1000 levels deep (line 1999)");
}

void TestProfileReader::deepNesting()
{
    QFETCH(int, depth);
    QFETCH(int, targetLevel);
    QFETCH(QString, error);
    QByteArray bytes;
    // Each level takes 14 bytes ("Risk=R", CR LF, "{", CR LF, then "}", CR LF), so 16 per level
    // covers the file and the Weight line.
    bytes.reserve(depth * 16);
    for (int i = 0; i < depth; ++i)
        bytes += "Risk=R\r\n{\r\n";
    bytes += "Weight=5\r\n";
    for (int i = 0; i < depth; ++i)
        bytes += "}\r\n";
    const QString path = WriteFile(bytes);

    for (bool namesAndValuesOnly : {false, true}) {
        Profile profile;
        Risk* target = nullptr;
        // Builds root, then T2 up to the target level, plus a "Kept" subrisk that a successful
        // import replaces and a failed one must leave.
        if (targetLevel > 0) {
            target = &profile.RootRisk();
            for (int level = 2; level <= targetLevel; ++level)
                target = &profile.CreateRisk(QStringLiteral("T%1").arg(level), *target);
            profile.CreateRisk(QStringLiteral("Kept"), *target);
        }
        const qsizetype before = profile.RiskCount();
        QCOMPARE(LoadProfileFile(profile, path, target, Environment(namesAndValuesOnly)), error);
        if (!error.isEmpty()) {
            // Nothing of the file was taken.
            QCOMPARE(profile.RiskCount(), before);
            if (target)
                QCOMPARE(target->SubriskAt(0)->Name(), QStringLiteral("Kept"));
            continue;
        }
        const Risk* risk = &profile.RootRisk();
        while (risk->HasSubrisks())
            risk = risk->SubriskAt(0);
        // Every success row reaches the limit exactly: 1000 when opened, 3 + 997 when imported.
        QCOMPARE(risk->Level(), MaximumNestingLevels);
        QCOMPARE(profile.RootRisk().SubtreeLevels(), MaximumNestingLevels);
        QCOMPARE(risk->Weight(), std::int16_t(5));
        // The file's top risk stands for the root or target, so depth - 1 risks are added and Kept
        // goes. Example: import of 998 at level 3 gives 4 - 1 + 997 = 1000.
        QCOMPARE(profile.RiskCount(), before - (target ? 1 : 0) + depth - 1);
    }
}

// 200,000 flat siblings must all load in order. The last, S199999, must keep its own weight 2.
void TestProfileReader::manySiblings()
{
    constexpr int count = 200000;
    QByteArray bytes("Risk=T\r\n{\r\n");
    bytes.reserve(count * 40);
    for (int i = 0; i < count; ++i)
        bytes += "\tRisk=S" + QByteArray::number(i) + "\r\n\t{\r\n\t\tWeight=2\r\n\t}\r\n";
    bytes += "}\r\n";
    const QString path = WriteFile(bytes);

    Profile profile;
    QCOMPARE(LoadProfileFile(profile, path, nullptr, Environment()), QString());
    QCOMPARE(profile.RootRisk().SubriskCount(), count);
    QCOMPARE(profile.RootRisk().SubriskAt(count - 1)->Name(), QStringLiteral("S199999"));
    QCOMPARE(profile.RootRisk().SubriskAt(count - 1)->Weight(), std::int16_t(2));
}

void TestProfileReader::garbageLoadsOrFailsCleanly()
{
    // Random bytes and random mixtures of the format's own pieces; each file either loads or
    // fails with a message, and a names-and-values read agrees.
    static const QList<QByteArray> pieces = {
        "Risk=",  "Risk=A", "{",        "}",     "\t",          "\r\n",     "\r",         "\n",
        "=",      "#",      "Weight=",  "7e4",   "EmployeeDefinitions=",    "Employee=E", "Notes=",
        "@@@@",   "\xE9",   "\xC3\xA9", "\xEF\xBB\xBF", QByteArray(1, '\0'), "DueDate=31/02/1999",
        "TolerableRisk=", "1E999", "Manager1=", "ReferenceFile=[QRV_STARUP_DIRECTORY]\\x"};
    // A fixed seed makes every run build the same 120 files. Even rounds are random bytes; odd
    // rounds join format pieces until they reach at least 1 to 3000 bytes.
    QRandomGenerator random(20240601);
    for (int round = 0; round < 120; ++round) {
        QByteArray bytes;
        const int size = 1 + random.bounded(3000);
        if (round % 2 == 0) {
            bytes.resize(size);
            for (char& c : bytes)
                c = char(random.bounded(256));
        } else {
            while (bytes.size() < size)
                bytes += pieces[random.bounded(int(pieces.size()))];
        }
        const QString path = WriteFile(bytes);
        Profile full;
        const QString message = LoadProfileFile(full, path, nullptr, Environment());
        // Messages with a code, such as "Error 53", come only from opening the file, so from
        // content alone only "Error: " messages may appear.
        QVERIFY2(message.isEmpty() || message.startsWith(QStringLiteral("Error: ")), qPrintable(message));
        if (!message.isEmpty())
            QVERIFY(IsUntouched(full));
        Profile listed;
        QCOMPARE(LoadProfileFile(listed, path, nullptr, Environment(true)), message);
        if (message.isEmpty())
            QCOMPARE(Snapshot(listed.RootRisk(), true), Snapshot(full.RootRisk(), true));
        QCOMPARE(ReadBytes(path), bytes);
    }
}

// Ten MiB lines: a long text and a long name must load whole. A line with no profile is refused,
// and a ten-MiB Weight overflows.
void TestProfileReader::overlongLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("subrisks");
    const QByteArray tenMegabytes(10 * 1024 * 1024, 'x');
    QTest::newRow("long text") << InSubrisk("Nature=" + tenMegabytes) << 1;
    QTest::newRow("long name") << QByteArray("Risk=T\r\n{\r\n\tRisk=" + tenMegabytes + "\r\n}\r\n}\r\n") << 1;
    QTest::newRow("one long line") << tenMegabytes << -1; // no profile in it
    QTest::newRow("long number") << InSubrisk("Weight=" + QByteArray(10 * 1024 * 1024, '9')) << -1;
}

void TestProfileReader::overlongLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, subrisks); // -1: the load fails
    const QString path = WriteFile(bytes);
    Profile profile;
    const QString message = LoadProfileFile(profile, path, nullptr, Environment());
    if (subrisks < 0) {
        QVERIFY(message.startsWith(QStringLiteral("Error: ")));
        // The message must stay short instead of quoting the offending line.
        QVERIFY2(message.size() < 1000, "the message quotes the whole line");
        QVERIFY(IsUntouched(profile));
    } else {
        QCOMPARE(message, QString());
        QCOMPARE(profile.RootRisk().SubriskCount(), subrisks);
        if (subrisks > 0) {
            const Risk& risk = *profile.RootRisk().SubriskAt(0);
            QVERIFY(risk.Name().size() + risk.Nature().size() >= 10 * 1024 * 1024);
        }
    }
}

// Progress reports (bar, position, total). Bar 0 counts lines, here 2 + 447 + 1 = 450, and reports
// at 200, 400 and the end. The last report of all must be bar 1 at 1 of 1. Reports from other bars
// are not checked beyond that.
void TestProfileReader::progressReportsEvery200Lines()
{
    // 450 lines: two, 447 text lines, one closing brace.
    QByteArray bytes("Risk=T\r\n{\r\n");
    for (int i = 0; i < 447; ++i)
        bytes += "\tNature=x\r\n";
    bytes += "}\r\n";
    QList<QList<qint64>> reports;
    LoadEnvironment env = Environment();
    env.Progress = [&reports](int bar, qint64 position, qint64 total) { reports.append({bar, position, total}); };
    Profile profile;
    QCOMPARE(LoadProfileFile(profile, WriteFile(bytes), nullptr, env), QString());
    QList<QList<qint64>> lines;
    for (const auto& report : reports) {
        if (report[0] == 0)
            lines << report;
    }
    QCOMPARE(lines, (QList<QList<qint64>>{{0, 200, 450}, {0, 400, 450}, {0, 450, 450}}));
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.last(), (QList<qint64>{1, 1, 1}));
}


// AfterProfileFileOpened is called with the opened path. Here it cuts the file to 40 bytes, and
// the load must end with an error instead of reading past the new end.
void TestProfileReader::fileShortenedWhileReading()
{
    // Large enough to have been mapped and scanned on a second thread: a mapped file that
    // shrinks under the reader ends the program with SIGBUS.
    const QString path = WriteFile(InSubrisk("Nature=" + QByteArray(8 * 1024 * 1024, 'x')));
    AfterProfileFileOpened = [](const QString& opened) { QVERIFY(QFile::resize(opened, 40)); };
    Profile profile;
    const QString message = LoadProfileFile(profile, path, nullptr, Environment());
    // Reset at once so later tests load without the hook.
    AfterProfileFileOpened = nullptr;
    QCOMPARE(message, QStringLiteral("Error 57: Could not open file '") + path +
                          QStringLiteral("'.\rThe file was shortened while it was being read"));
    // The shortened file's partial content must not reach the tree.
    QVERIFY(IsUntouched(profile));
}

// Creates a main without a GUI that runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestProfileReader)
#include "TestProfileReader.moc"
