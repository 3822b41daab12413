/*
 * Runs the command-line tool as a child process and checks its exit status, its standard output
 * and error, and the files it writes. The shared helpers start each run, wait for it and collect
 * its output. Fixture profiles are read from the test data folder, while files the tool writes go
 * into fresh temporary folders. Data-driven slots get their rows from the matching _data slot
 * through QFETCH. Some tests swap in /dev/full as standard output, or cap file size in the child,
 * to make writing fail partway through.
 */
#include "CliRun.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// QRV_TEST_DATA is a string-literal macro, so the "/cli" suffix is joined to it at compile time.
const QString kData = QStringLiteral(QRV_TEST_DATA "/cli");

// Runs the tool with its standard input fed from `input` and its settings in `configHome`.
Run CliWithInput(const QStringList& arguments, const QByteArray& input, const QString& configHome)
{
    // The run starts from the test process's own environment with one variable changed. A tool
    // that finds its settings through XDG_CONFIG_HOME will then read and write the given temporary
    // folder, not the user's real configuration.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QRV_CLI_PATH), arguments);
    // Closing the write channel after the input gives the tool end of file. A run that reads more
    // lines than were supplied then sees the input end at once instead of blocking until Finish
    // gives up after a minute.
    process.write(input);
    process.closeWriteChannel();
    return Finish(process);
}

// Builds the path of a profile in the fixture folder from its bare file name, for example
// "Corporate.qrv".
QString Fixture(const QString& name)
{
    return kData + u'/' + name;
}

// Returns an empty list when the file cannot be opened. Callers that use value() then compare
// against empty strings and fail cleanly instead of indexing out of range.
QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The profiles are split on CR LF, so a lone LF stays inside its line. Latin-1 maps each byte
    // to one character, so no byte is dropped in decoding.
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
}

} // namespace

// Each private slot is one test case. A slot ending in _data only declares the columns and rows
// that its partner reads with QFETCH.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void helpAndVersion();
    void usageErrors_data();
    void usageErrors();
    void showListsNamesAndValues();
    void showJsonHoldsEveryField();
    void controlCharactersShownAsEscapes_data();
    void controlCharactersShownAsEscapes();
    void saveActsAsSaveAs();
    void exportWritesBranchWithChosenProperties();
    void importReplacesSubrisks();
    void deepNesting();
    void failures_data();
    void failures();
    void failureLeavesExistingOutputAlone();
    void unwritableStandardOutputFails_data();
    void unwritableStandardOutputFails();
    void fullDiskLeavesExistingOutputAlone_data();
    void fullDiskLeavesExistingOutputAlone();
    void setMasterPassword_data();
    void setMasterPassword();
};

void TestCli::helpAndVersion()
{
    // Both runs must exit with 0. The help text has to name the show command with its PROFILE
    // argument and the set-master-password command.
    const Run help = Cli({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains(QStringLiteral("show PROFILE")));
    QVERIFY(help.out.contains(QStringLiteral("set-master-password")));
    const Run version = Cli({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    // The version banner must start the output exactly, including its trailing newline.
    QVERIFY(version.out.startsWith(QStringLiteral("Quorvane 2.0, Build 76\n")));
}

// Each row is a command line the tool has to reject as a misuse before it does any work. Among
// them are an argument given to set-master-password, which takes its input from standard input,
// and a save with no -o output.
void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")};
    QTest::newRow("master password with an argument")
        << QStringList{QStringLiteral("set-master-password"), QStringLiteral("Admin2024")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv")),
                                                   QStringLiteral("--colour")};
    QTest::newRow("missing output") << QStringList{QStringLiteral("save"), Fixture(QStringLiteral("Corporate.qrv"))};
    QTest::newRow("bad date") << QStringList{QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv")),
                                             QStringLiteral("--today"), QStringLiteral("1/1/99")};
    QTest::newRow("bad time") << QStringList{QStringLiteral("save"), Fixture(QStringLiteral("Corporate.qrv")),
                                             QStringLiteral("-o"), QStringLiteral("x.qrv"), QStringLiteral("--time"),
                                             QStringLiteral("25:00:00")};
    QTest::newRow("bad exclude list") << QStringList{QStringLiteral("export"), Fixture(QStringLiteral("Corporate.qrv")),
                                                     QStringLiteral("--exclude"), QStringLiteral("3,13"),
                                                     QStringLiteral("-o"), QStringLiteral("x.qrv")};
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run run = Cli(arguments);
    // Usage errors are expected to exit with 2, which keeps them apart from status 1 for failures
    // at run time.
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.startsWith(QStringLiteral("quorvane-cli: ")));
    QVERIFY(run.err.contains(QStringLiteral("Usage:")));
}

void TestCli::showListsNamesAndValues()
{
    // The listing indents two spaces per level and shows each risk's name with its risk value in
    // whole percent.
    const Run run = Cli({QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv"))});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QStringLiteral("Corporate, Risk 16%\n"
                                     "  Suppliers, Risk 33%\n"
                                     "    Power, Risk 100%\n"
                                     "    Water, Risk 0%\n"
                                     "  Payroll, Risk 0%\n"));
}

void TestCli::showJsonHoldsEveryField()
{
    // Fixing --today makes the overdue flags in the output independent of the day the test runs.
    const Run run = Cli({QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("--json"),
                         QStringLiteral("--today"), QStringLiteral("15/03/1999")});
    QCOMPARE(run.status, 0);
    QJsonParseError error;
    // The whole of standard output must parse as one JSON object. The parse error is checked right
    // after, because a failed parse still gives back an empty object.
    const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The file field has to hold the absolute path, even though the fixture path may be built from
    // a relative data folder.
    QCOMPARE(document[u"file"].toString(), QFileInfo(Fixture(QStringLiteral("Corporate.qrv"))).absoluteFilePath());

    const QJsonObject jane = document[u"employees"].toArray().at(0).toObject();
    QCOMPARE(jane[u"Name"].toString(), QStringLiteral("Jane Doe"));
    QCOMPARE(jane[u"Notes"].toString(), QStringLiteral("Year 2000 co-ordinator\r\nRoom 12"));

    const QJsonObject root = document[u"root"].toObject();
    // Every risk object has exactly the documented keys.
    QStringList documented = {
        QStringLiteral("Name"),          QStringLiteral("FullName"),         QStringLiteral("Nature"),
        QStringLiteral("Weight"),        QStringLiteral("Is100PerCentRisk"), QStringLiteral("TolerableRisk"),
        QStringLiteral("DueDate"),       QStringLiteral("RiskManagementNotes"), QStringLiteral("BudgetText"),
        QStringLiteral("BudgetValue"),   QStringLiteral("ActualText"),       QStringLiteral("ActualValue"),
        QStringLiteral("Manager1"),      QStringLiteral("Manager2"),         QStringLiteral("References"),
        QStringLiteral("RiskValue"),     QStringLiteral("ContributoryRisk"), QStringLiteral("WeightPercentage"),
        QStringLiteral("Budget"),        QStringLiteral("Actual"),           QStringLiteral("AmountLeft"),
        QStringLiteral("IsOverdue"),     QStringLiteral("Subrisks")};
    // QJsonObject::keys() returns its keys in sorted order, so the documented list is sorted as
    // well before the two are compared. The order the keys are written in is checked separately
    // against the raw text further down.
    documented.sort();
    int risks = 0;
    // The lambda is stored in a std::function so that it can call itself for each subrisk. A
    // failing QCOMPARE inside it returns only from that call, but QtTest still records the
    // failure.
    std::function<void(const QJsonObject&)> checkKeys = [&](const QJsonObject& risk) {
        ++risks;
        QCOMPARE(risk.keys(), documented);
        for (const QJsonValue& subrisk : risk[u"Subrisks"].toArray())
            checkKeys(subrisk.toObject());
    };
    checkKeys(root);
    // Five risk objects are expected, the same five the plain show test lists: the top, Suppliers,
    // Power, Water and Payroll.
    QCOMPARE(risks, 5);
    // One whole object as written: keys in the documented order, whole numbers without a point.
    QVERIFY2(run.out.contains(
                 QStringLiteral("{\"Name\":\"Power\",\"FullName\":\"Corporate \\\\ Suppliers \\\\ Power\",\"Nature\":\"\","
                                "\"Weight\":1,\"Is100PerCentRisk\":true,\"TolerableRisk\":0,\"DueDate\":\"\","
                                "\"RiskManagementNotes\":\"\",\"BudgetText\":\"Generator\",\"BudgetValue\":2500,"
                                "\"ActualText\":\"\",\"ActualValue\":1234.5,\"Manager1\":\"\",\"Manager2\":\"\","
                                "\"References\":[{\"Name\":\"http://www.example.com/power\",\"IsURL\":true}],"
                                "\"RiskValue\":100,\"ContributoryRisk\":100,\"WeightPercentage\":33,\"Budget\":2500,"
                                "\"Actual\":1234.5,\"AmountLeft\":1265.5,\"IsOverdue\":false,\"Subrisks\":[]}")),
             qPrintable(run.out));
    // These figures are the tool's computed fields for the top risk. AmountLeft is Budget minus
    // Actual, so 2600 − 1384.5 = 1215.5. The risk value of 16 fits Suppliers' 33 weighted at 50%,
    // which gives 16.5 shown as a whole number.
    QCOMPARE(root[u"Name"].toString(), QStringLiteral("Corporate"));
    QCOMPARE(root[u"Manager1"].toString(), QStringLiteral("Jane Doe"));
    QCOMPARE(root[u"RiskValue"].toInt(), 16);
    QCOMPARE(root[u"WeightPercentage"].toInt(), 100);
    QCOMPARE(root[u"Budget"].toDouble(), 2600.0);
    QCOMPARE(root[u"Actual"].toDouble(), 1384.5);
    QCOMPARE(root[u"AmountLeft"].toDouble(), 1215.5);
    QCOMPARE(root[u"IsOverdue"].toBool(), false); // due in September

    const QJsonObject suppliers = root[u"Subrisks"].toArray().at(0).toObject();
    QCOMPARE(suppliers[u"FullName"].toString(), QStringLiteral("Corporate \\ Suppliers"));
    QCOMPARE(suppliers[u"ContributoryRisk"].toInt(), 100);
    QCOMPARE(suppliers[u"WeightPercentage"].toInt(), 50);
    // Overdue depends on both the risk value and the due date relative to the --today given above.
    QCOMPARE(suppliers[u"IsOverdue"].toBool(), true); // 33% above 10%, due 1 March
    QCOMPARE(suppliers[u"Manager2"].toString(), QStringLiteral("Jane Doe"));

    // The leaf with weight 1 gets 33% and its sibling 66%. Its AmountLeft of 2500 − 1234.5 =
    // 1265.5 matches the raw text checked above, and the sibling's −50 shows an amount spent
    // beyond its budget.
    const QJsonArray leaves = suppliers[u"Subrisks"].toArray();
    const QJsonObject power = leaves.at(0).toObject();
    // isDouble() is the only numeric type QJsonValue has, so this checks that Weight is written as
    // a JSON number and not as a string.
    QVERIFY(power[u"Weight"].isDouble());
    QCOMPARE(power[u"BudgetValue"].toDouble(), 2500.0);
    QCOMPARE(power[u"ActualValue"].toDouble(), 1234.5);
    QCOMPARE(power[u"Is100PerCentRisk"].toBool(), true);
    const QJsonObject reference = power[u"References"].toArray().at(0).toObject();
    QCOMPARE(reference[u"Name"].toString(), QStringLiteral("http://www.example.com/power"));
    QCOMPARE(reference[u"IsURL"].toBool(), true);
    QCOMPARE(leaves.at(1).toObject()[u"WeightPercentage"].toInt(), 66);
    QCOMPARE(leaves.at(1).toObject()[u"AmountLeft"].toDouble(), -50.0);

    const QJsonObject payroll = root[u"Subrisks"].toArray().at(1).toObject();
    // The reference is expected to resolve under the folder that holds the tool's executable, not
    // under the profile's folder or the working folder.
    const QString appPath = QFileInfo(QStringLiteral(QRV_CLI_PATH)).absolutePath();
    QCOMPARE(payroll[u"References"].toArray().at(0).toObject()[u"Name"].toString(),
             appPath + QStringLiteral("/Docs/payroll.doc"));
    QCOMPARE(payroll[u"Subrisks"].toArray().size(), 0);
}

// The profile is written by the test itself, so its names can hold raw control bytes. Each row
// gives the arguments, the expected exit status, and one whole line that must appear, with each
// control character written as a visible escape.
void TestCli::controlCharactersShownAsEscapes_data()
{
    // A received profile whose names carry a terminal's escape sequences and a lone LF.
    QTest::addColumn<QStringList>("arguments"); // "%1": the profile
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // a whole line of standard output, or of standard error
    QTest::newRow("show") << QStringList{QStringLiteral("show"), QStringLiteral("%1")} << 0
                          << QStringLiteral("  A\\x1b]0;title\\x07, Risk 100%");
    // The lone LF in the name has to appear as \n inside the one line. Otherwise the rest of the
    // name would look like a separate risk entry of its own.
    QTest::newRow("show, lone LF") << QStringList{QStringLiteral("show"), QStringLiteral("%1")} << 0
                                   << QStringLiteral("  B\\nforged, Risk 0%, Risk 100%");
    QTest::newRow("rank") << QStringList{QStringLiteral("rank"), QStringLiteral("%1"), QStringLiteral("--today"),
                                         QStringLiteral("01/06/1999")}
                          << 0
                          << QStringLiteral("   1              50   100%         0%  M\\x1b[31m        01/01/1999  yes"
                                            "                  0                      -  Names \\ A\\x1b]0;title\\x07");
    QTest::newRow("check") << QStringList{QStringLiteral("check"), QStringLiteral("%1"), QStringLiteral("--today"),
                                          QStringLiteral("01/06/1999")}
                           << 3
                           << QStringLiteral("problem  unknown-manager    Names \\ A\\x1b]0;title\\x07: The primary manager "
                                             "'M\\x1b[31m' is not in the staff file, so it is shown as (not set).");
    QTest::newRow("find") << QStringList{QStringLiteral("find"), QStringLiteral("%1"), QStringLiteral("a")} << 0
                          << QStringLiteral("Names \\ A\\x1b]0;title\\x07");
    // The search text itself carries an escape sequence, and the message that reports no match
    // must escape it too.
    QTest::newRow("find, no match") << QStringList{QStringLiteral("find"), QStringLiteral("%1"), QStringLiteral("\x1b[2J")}
                                    << 3 << QStringLiteral("No risk matches '\\x1b[2J'");
    // Usage errors escape the text they echo back from the command line as well.
    QTest::newRow("usage error") << QStringList{QStringLiteral("show"), QStringLiteral("%1"), QStringLiteral("--x\x1b[2J")}
                                 << 2 << QStringLiteral("quorvane-cli: unknown option --x\\x1b[2J");
    // The message's own line break stays one; the name's characters do not.
    QTest::newRow("file error") << QStringList{QStringLiteral("show"), QStringLiteral("%1\r\x1b[2J")} << 1
                                << QStringLiteral("quorvane-cli: Error 53: Could not open file '%1\\r\\x1b[2J'.");
}

void TestCli::controlCharactersShownAsEscapes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, line);
    // QTemporaryDir deletes the folder and the generated profile when the test returns.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Names.qrv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The risk lines carry raw ESC and BEL bytes, and one name contains a lone LF. The rest of
        // the file uses CR LF line ends.
        file.write("Risk=Top\r\n{\r\n\tRisk=A\x1b]0;title\x07\r\n\t{\r\n\t\tManager1=M\x1b[31m\r\n"
                   "\t\tDueDate=01/01/1999\r\n\t}\r\n\tRisk=B\nforged, Risk 0%\r\n\t{\r\n\t}\r\n}\r\n");
    }
    // Substitutes the real profile path for the %1 placeholders in both the arguments and the
    // expected line.
    arguments.replaceInStrings(QStringLiteral("%1"), path);
    line.replace(QStringLiteral("%1"), path);
    const Run run = Cli(arguments);
    QCOMPARE(run.status, status);
    // The expected line may come on either stream, because the error rows write to standard error
    // and the rest to standard output.
    QVERIFY2(run.out.split(u'\n').contains(line) || run.err.split(u'\n').contains(line),
             qPrintable(run.out + run.err));
    // Nothing but TAB and the line ends of the output itself.
    for (const QString& text : {run.out, run.err}) {
        // Checks each character below a blank. TAB and LF are the only ones allowed, so any CR or
        // ESC that got through unescaped fails here and prints its code.
        for (QChar c : text)
            QVERIFY2(c >= u' ' || c == u'\t' || c == u'\n', qPrintable(QString::number(c.unicode())));
    }
    // JSON escapes them its own way.
    const Run json = Cli({QStringLiteral("show"), path, QStringLiteral("--json")});
    QVERIFY(json.out.contains(QStringLiteral("\"Name\":\"A\\u001b]0;title\\u0007\"")));
}

void TestCli::saveActsAsSaveAs()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("Group Copy.qrv"));
    // --today and --time pin the timestamp written into the header, so the header line can be
    // compared exactly.
    const Run run = Cli({QStringLiteral("save"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("-o"), out,
                         QStringLiteral("--today"), QStringLiteral("02/01/1999"), QStringLiteral("--time"),
                         QStringLiteral("08:07:06")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    const QStringList lines = FileLines(out);
    QCOMPARE(lines.value(4), QStringLiteral("#  '") + QFileInfo(out).absoluteFilePath() + u'\'');
    QCOMPARE(lines.value(5), QStringLiteral("#  Last updated at 08:07:06 on 1999/01/02"));
    // The saved copy's top risk takes the output file's base name, here "Group Copy".
    QVERIFY(lines.contains(QStringLiteral("Risk=Group Copy")));
    QVERIFY(lines.contains(QStringLiteral("\tEmployee=Jane Doe")));
    QVERIFY(lines.contains(QStringLiteral("\t\tNotes=Room 12")));
    // The copy reads back to the same tree.
    const Run again = Cli({QStringLiteral("show"), out});
    // section(u'\n', 1) drops the first line, which carries the top risk's name and so differs
    // between the copy and the original. Every other line of the two listings has to match.
    QCOMPARE(again.out.section(u'\n', 1), Cli({QStringLiteral("show"), Fixture(QStringLiteral("Corporate.qrv"))})
                                              .out.section(u'\n', 1));
}

void TestCli::exportWritesBranchWithChosenProperties()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("branch.qrv"));
    const Run run = Cli({QStringLiteral("export"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("--risk"),
                         QStringLiteral("Corporate \\ Suppliers"), QStringLiteral("--exclude"), QStringLiteral("0,6"),
                         QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    const QStringList lines = FileLines(out);
    // The header still names the source profile, not the output file.
    QCOMPARE(lines.value(4),
             QStringLiteral("#  '") + QFileInfo(Fixture(QStringLiteral("Corporate.qrv"))).absoluteFilePath() + u'\'');
    QCOMPARE(lines.value(9), QStringLiteral("Risk=Suppliers"));
    QVERIFY(!lines.contains(QStringLiteral("EmployeeDefinitions=")));
    for (const QString& line : lines) {
        // No line of the exported branch may hold a Nature, BudgetValue or manager entry, and the
        // staff definitions are dropped as well.
        QVERIFY2(!line.contains(QStringLiteral("Nature=")) && !line.contains(QStringLiteral("BudgetValue=")) &&
                     !line.contains(QStringLiteral("Manager")),
                 qPrintable(line));
    }
    QVERIFY(lines.contains(QStringLiteral("\t\tBudgetText=Generator")));
    QVERIFY(lines.contains(QStringLiteral("\t\tReferenceURL=http://www.example.com/power")));
    // The count of 2 shows that each of the two leaves still has its Is100PerCentRisk line,
    // written as either True or False.
    QCOMPARE(lines.count(QStringLiteral("\t\tIs100PerCentRisk=True")) + lines.count(QStringLiteral("\t\tIs100PerCentRisk=False")), 2);
}

void TestCli::importReplacesSubrisks()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("merged.qrv"));
    // Imports the profile Branch.qrv under Suppliers and writes the result to a new file, leaving
    // both inputs unchanged.
    const Run run = Cli({QStringLiteral("import"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("--into"),
                         QStringLiteral("Corporate \\ Suppliers"), QStringLiteral("--from"),
                         Fixture(QStringLiteral("Branch.qrv")), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    // The subrisks of Suppliers are replaced by the imported ones, and the top risk is named after
    // the output file, as it is with save.
    QCOMPARE(Cli({QStringLiteral("show"), out}).out, QStringLiteral("merged, Risk 12%\n"
                                                                   "  Suppliers, Risk 25%\n"
                                                                   "    Imported One, Risk 0%\n"
                                                                   "    Imported Two, Risk 100%\n"
                                                                   "  Payroll, Risk 0%\n"));
    const QStringList lines = FileLines(out);
    QVERIFY(!lines.contains(QStringLiteral("\t\t\tManager1=Jane Doe")));    // managers of the file are dropped
    QVERIFY(lines.contains(QStringLiteral("\t\tManager2=Jane Doe")));       // the receiving risk keeps its own
    QCOMPARE(lines.count(QStringLiteral("\tEmployee=Jane Doe")), 1);        // staff unchanged
}

void TestCli::deepNesting()
{
    QTemporaryDir folder;
    // Writes a chain of single children depth levels deep. Each level adds a "Risk=" line and a
    // "{" line, and the closing braces all come at the end. qFatal is used because a lambda that
    // returns a path cannot use the QVERIFY macros.
    auto nested = [&folder](int depth) {
        const QString path = folder.filePath(QStringLiteral("Deep%1.qrv").arg(depth));
        QByteArray bytes;
        for (int i = 0; i < depth; ++i)
            bytes += "Risk=Level " + QByteArray::number(i + 1) + "\r\n{\r\n";
        for (int i = 0; i < depth; ++i)
            bytes += "}\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    };
    const QString tooDeep = nested(1001);
    const Run show = Cli({QStringLiteral("show"), tooDeep});
    QCOMPARE(show.status, 1);
    QCOMPARE(show.err, QStringLiteral("quorvane-cli: Error: The risk profile is nested more than 1000 levels deep "
                                      "(line 2001)\n"));
    QVERIFY(show.out.isEmpty());
    const QString out = folder.filePath(QStringLiteral("out.qrv"));
    // The imported file is read first, and the depth is judged again after grafting it under
    // Suppliers, which sits at level 2. The line reported, 1999, is where the "Risk=Level 1000"
    // line stands in the imported file.
    const Run import = Cli({QStringLiteral("import"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("--into"),
                            QStringLiteral("Corporate \\ Suppliers"), QStringLiteral("--from"), tooDeep,
                            QStringLiteral("-o"), out});
    QCOMPARE(import.status, 1);
    QCOMPARE(import.err, QStringLiteral("quorvane-cli: Error: The imported risks would nest the risk profile more than "
                                        "1000 levels deep (line 1999)\n"));
    // A failed import must not create the output file at all.
    QVERIFY(!QFile::exists(out));

    // At the limit everything works, and a report of the top risk alone is one short row.
    const QString deepest = nested(1000);
    const Run list = Cli({QStringLiteral("show"), deepest});
    QCOMPARE(list.status, 0);
    // The listing has one line per risk, so 1000 levels give 1000 newlines. The deepest line is
    // indented by 999 levels of two spaces each.
    QCOMPARE(list.out.count(u'\n'), 1000);
    QVERIFY(list.out.endsWith(QString(999 * 2, u' ') + QStringLiteral("Level 1000, Risk 100%\n")));
    const QString csv = folder.filePath(QStringLiteral("top.csv"));
    // The report covers only the top risk, which is named after the profile file, Deep1000. It
    // must still succeed at the depth limit.
    QCOMPARE(Cli({QStringLiteral("report"), deepest, QStringLiteral("--format"), QStringLiteral("csv"),
                  QStringLiteral("--depth"), QStringLiteral("this"), QStringLiteral("--exclude"), QStringLiteral("12"),
                  QStringLiteral("-o"), csv})
                 .status,
             0);
    QFile report(csv);
    QVERIFY(report.open(QIODevice::ReadOnly));
    // value(1) is the first row after the header, or empty if the file has fewer lines. The row
    // keeps its trailing CR because the text is split on LF only.
    QCOMPARE(report.readAll().split('\n').value(1), QByteArray("\"Deep1000\",100,,1,0,,,,0,,0,0,,,\r"));
}

void TestCli::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString corporate = Fixture(QStringLiteral("Corporate.qrv"));
    // The expected message holds the absolute path, so the path is made absolute here as well.
    const QString missing = QFileInfo(Fixture(QStringLiteral("Missing.qrv"))).absoluteFilePath();
    QTest::newRow("missing profile") << QStringList{QStringLiteral("show"), missing}
                                     << QStringLiteral("quorvane-cli: Error 53: Could not open file '") + missing +
                                            QStringLiteral("'.\nFile not found\n");
    QTest::newRow("truncated staff") << QStringList{QStringLiteral("show"), Fixture(QStringLiteral("Truncated Staff.qrv"))}
                                     << QStringLiteral("quorvane-cli: Error: The risk profile could not be opened due "
                                                       "to an unexpected end of file\n");
    // A --risk path that names no risk in the profile is reported as nothing being selected.
    QTest::newRow("no such risk") << QStringList{QStringLiteral("export"), corporate, QStringLiteral("--risk"),
                                                 QStringLiteral("Corporate \\ Nothing"), QStringLiteral("-o"),
                                                 QStringLiteral("unused.qrv")}
                                  << QStringLiteral("quorvane-cli: No risk is selected\n");
    const QString notProfile = QFileInfo(Fixture(QStringLiteral("Not A Profile.qrv"))).absoluteFilePath();
    QTest::newRow("not a profile") << QStringList{QStringLiteral("show"), notProfile}
                                   << QStringLiteral("quorvane-cli: Error: The file '") + notProfile +
                                          QStringLiteral("' holds no risk profile\n");
    // Importing into the top risk is refused, since it would replace the whole tree.
    QTest::newRow("import into top") << QStringList{QStringLiteral("import"), corporate, QStringLiteral("--into"),
                                                    QStringLiteral("Corporate"), QStringLiteral("--from"), corporate,
                                                    QStringLiteral("-o"), QStringLiteral("unused.qrv")}
                                     << QStringLiteral("quorvane-cli: You cannot import a risk into the main risk. "
                                                       "This would overwrite the entire risk hierarchy\n");
}

void TestCli::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = Cli(arguments);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, message);
    QVERIFY(run.out.isEmpty());
    // The tool inherits the test's working folder, so a relative "unused.qrv" would appear there.
    // Its absence shows that the failed runs wrote no output.
    QVERIFY(!QFile::exists(QStringLiteral("unused.qrv")));
}

void TestCli::failureLeavesExistingOutputAlone()
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("keep.qrv"));
    {
        QFile file(out);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // Loading fails on the truncated staff file, and the file that already exists at the output
    // path must keep its bytes.
    const Run run = Cli({QStringLiteral("save"), Fixture(QStringLiteral("Truncated Staff.qrv")), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 1);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("precious"));
    // A single entry means only keep.qrv remains, with no temporary file beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1); // no temporary left behind

    // The parent folders do not exist, so the output cannot be opened. The error names the path
    // exactly as it was given.
    const QString unwritable = folder.filePath(QStringLiteral("no/such/folder/out.qrv"));
    const Run write = Cli({QStringLiteral("save"), Fixture(QStringLiteral("Corporate.qrv")), QStringLiteral("-o"), unwritable});
    QCOMPARE(write.status, 1);
    QVERIFY(write.err.startsWith(QStringLiteral("quorvane-cli: Error 76: Could not open file '") + unwritable +
                                 QStringLiteral("'.\n")));
}

void TestCli::unwritableStandardOutputFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    // For the long rows the test writes its own profile and puts its path right after the command.
    QTest::addColumn<int>("risks"); // > 0: PROFILE is a written profile of that many risks
    const QString corporate = Fixture(QStringLiteral("Corporate.qrv"));
    // A short text stays in the stream's buffer until the end; a long one fails while written.
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
    QTest::newRow("show") << QStringList{QStringLiteral("show"), corporate} << 0;
    QTest::newRow("json") << QStringList{QStringLiteral("show"), corporate, QStringLiteral("--json")} << 0;
    QTest::newRow("long list") << QStringList{QStringLiteral("show")} << 5000;
    QTest::newRow("long json") << QStringList{QStringLiteral("show"), QStringLiteral("--json")} << 500;
}

void TestCli::unwritableStandardOutputFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, risks);
    // /dev/full is needed because writing to it always fails with ENOSPC.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("this system has no /dev/full");
    QTemporaryDir folder;
    if (risks > 0) {
        QByteArray bytes("Risk=Top\r\n{\r\n");
        for (int i = 1; i <= risks; ++i)
            bytes += "\tRisk=Risk " + QByteArray::number(i) + "\r\n\t{\r\n\t}\r\n";
        bytes += "}\r\n";
        const QString path = folder.filePath(QStringLiteral("Long.qrv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        arguments.insert(1, path);
    }
    QProcess process;
    // Standard output goes straight into /dev/full, while standard error stays a pipe so the
    // message can be read back.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(QRV_CLI_PATH), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // The message is expected to be the C library's text for ENOSPC in the local encoding, after
    // the tool's prefix.
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()),
             QStringLiteral("quorvane-cli: ") + QString::fromLocal8Bit(std::strerror(ENOSPC)) + u'\n');
}

void TestCli::fullDiskLeavesExistingOutputAlone_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("risks"); // subrisks of the profile read
    QTest::addColumn<int>("limit"); // no file may grow beyond that many bytes
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message"); // %1 is the output's path
    // Profile writes name the file in the error, while report writes give only the code and the
    // system's reason.
    const QString profile = QStringLiteral("quorvane-cli: Error 57: Could not write to file '%1'.\nFile too large\n");
    const QString report = QStringLiteral("quorvane-cli: Error 57:\nFile too large\n");
    // Smaller than the write buffer, a profile fails only at the final flush.
    QTest::newRow("save, small") << QStringLiteral("save") << 2 << 100 << QStringList() << profile;
    // A large profile overflows the write buffer, so its write fails before the end. With a limit
    // of 0, even the first byte fails.
    QTest::newRow("save, large") << QStringLiteral("save") << 600 << 100 << QStringList() << profile;
    QTest::newRow("export, small") << QStringLiteral("export") << 2 << 100 << QStringList() << profile;
    QTest::newRow("save, no byte fits") << QStringLiteral("save") << 2 << 0 << QStringList() << profile;
    QTest::newRow("export, no byte fits") << QStringLiteral("export") << 2 << 0 << QStringList() << profile;
    QTest::newRow("html report") << QStringLiteral("report") << 2 << 100
                                 << QStringList{QStringLiteral("--format"), QStringLiteral("html")} << report;
    QTest::newRow("csv report, no byte fits") << QStringLiteral("report") << 600 << 0
                                              << QStringList{QStringLiteral("--format"), QStringLiteral("csv")} << report;
}

void TestCli::fullDiskLeavesExistingOutputAlone()
{
    QFETCH(QString, command);
    QFETCH(int, risks);
    QFETCH(int, limit);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QByteArray profile = "Risk=Top\r\n{\r\n";
    for (int i = 0; i < risks; ++i)
        profile += "\tRisk=Subrisk " + QByteArray::number(i) + "\r\n\t{\r\n\t\tNature=A risk of its own\r\n\t}\r\n";
    profile += "}\r\n";
    const QString in = folder.filePath(QStringLiteral("in.qrv"));
    const QString out = folder.filePath(QStringLiteral("out.qrv"));
    // The input profile and an existing output file are both written first. The test then checks
    // that the failed run leaves "precious" untouched.
    for (const auto& [path, bytes] : {std::pair{in, profile}, std::pair{out, QByteArray("precious")}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // As a full disk: no file may grow beyond the limit, and the write fails instead of the signal
    // killing the tool.
    QProcess process;
    // The modifier runs in the child after fork and before exec, so the limits apply only to the
    // tool. With SIGXFSZ ignored, a write past the limit fails with EFBIG, whose text is "File too
    // large". Without that, the signal would end the process and there would be no exit code 1 to
    // check.
    process.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit sizeLimit{};
        // The current hard limit is read first so that only the soft limit changes. Raising the
        // soft limit above the hard one would make setrlimit fail.
        getrlimit(RLIMIT_FSIZE, &sizeLimit);
        sizeLimit.rlim_cur = rlim_t(limit);
        setrlimit(RLIMIT_FSIZE, &sizeLimit);
    });
    process.start(QStringLiteral(QRV_CLI_PATH), QStringList{command, in, QStringLiteral("-o"), out} + options);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Only profile messages contain %1, and it is filled in with the output path before the
    // comparison.
    QCOMPARE(err, message.contains(u"%1") ? message.arg(out) : message);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("precious"));
    // Two entries, in.qrv and out.qrv, mean no temporary copy remained after the failed write.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2); // no temporary left behind
}

void TestCli::setMasterPassword_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message"); // empty when the password is stored
    // The rows show that the confirmation is matched without regard to case and that CR LF line
    // ends are accepted. Empty input, like a missing second line, counts as a failure.
    QTest::newRow("confirmed in other capitals") << QByteArray("Admin2024\naDMIN2024\n") << QString();
    QTest::newRow("lines ending in CR LF") << QByteArray("Admin2024\r\nAdmin2024\r\n") << QString();
    QTest::newRow("mismatch") << QByteArray("Admin2024\nAdmin2025\n")
                              << QStringLiteral("The passwords do not match. Please re-enter the confirmation password");
    QTest::newRow("no confirmation") << QByteArray("Admin2024\n")
                                     << QStringLiteral("Please re-enter your new password for confirmation");
    const QString rules = QStringLiteral("The password's length must be between 5 and 12 characters, and can only "
                                         "be composed of letters or numbers");
    QTest::newRow("too short") << QByteArray("Adm1\nAdm1\n") << rules;
    QTest::newRow("too long") << QByteArray("Administrator\nAdministrator\n") << rules;
    QTest::newRow("not a letter or digit") << QByteArray("Admin-2024\nAdmin-2024\n") << rules;
    QTest::newRow("nothing entered") << QByteArray() << rules;
}

void TestCli::setMasterPassword()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QTemporaryDir config;
    // This is the settings file the tool is expected to edit under the XDG_CONFIG_HOME passed to
    // CliWithInput.
    const QString settingsPath = config.filePath(QStringLiteral("quorvane.ini"));
    // Settings the tool does not own stay byte for byte, even in forms the desktop program would
    // write differently (blanks around "=", capitals, another section, a comment).
    const QByteArray before = "; edited by hand\n[Settings]\nConfirmOnExit=TRUE\nAutosave = 7 \n"
                              "RecentFile1=/p/Plan.qrv\nCurrencyIndex=3\n\n[Other]\nKey=v\n";
    {
        QFile settings(settingsPath);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(before);
    }

    // The new password and its confirmation reach the tool on standard input, one per line.
    const Run run = CliWithInput({QStringLiteral("set-master-password")}, input, config.path());

    QFile settings(settingsPath);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray bytes = settings.readAll();
    const QString text = QString::fromUtf8(bytes);
    QList<QByteArray> others = bytes.split('\n');
    // Removing the one new line must give back the original file line for line. The trailing
    // newline of before leaves an empty last element on both sides.
    others.removeIf([](const QByteArray& line) { return line.startsWith("MasterPassword="); });
    QCOMPARE(others, before.split('\n'));
    // Neither the file nor any output may contain the password in any capitalisation, so it is
    // never echoed or stored as plain text.
    QVERIFY(!text.contains(QStringLiteral("admin"), Qt::CaseInsensitive));
    QVERIFY(!(run.out + run.err).contains(QStringLiteral("admin"), Qt::CaseInsensitive));
    if (message.isEmpty()) {
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(run.out.contains(settingsPath));
        // The hash is expected right after the last key of the existing section, before the blank
        // line. Its $argon2id$ prefix marks an Argon2id hash string.
        QVERIFY(text.contains(QStringLiteral("\nCurrencyIndex=3\nMasterPassword=$argon2id$")));
        const QFileDevice::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // Only the permission bits are compared. The file must end up readable and writable by its
        // owner alone, mode 0600.
        QCOMPARE(QFile::permissions(settingsPath) & modeBits, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("quorvane-cli: ") + message + u'\n');
        // A rejected password leaves no MasterPassword key, and the earlier check has already
        // shown the rest of the file unchanged.
        QVERIFY(!text.contains(QStringLiteral("MasterPassword")));
    }
}

// The main function creates a QCoreApplication without a GUI. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCli)
#include "TestCli.moc"
