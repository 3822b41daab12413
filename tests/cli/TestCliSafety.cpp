/*
 * Checks the tool's defences across its commands: output paths that are symbolic links, truncated
 * profiles, file names starting with a dash, and risk names holding terminal control characters.
 * WritingCommand builds, for each command that writes a file, an argument list aimed at a given
 * path, so the link tests drive every command through the same setup. The data functions use
 * placeholders (%cut, %whole, %out, %1), which the test functions replace with temporary paths
 * before running the tool through Cli or Finish.
 */
#include "CliRun.h"
#include "SharedFolder.h"
#include "TestFiles.h"

#include <QtTest>

namespace {

const QString kData = QStringLiteral(QRV_TEST_DATA "/cli");

QString Fixture(const QString& name)
{
    return kData + u'/' + name;
}

// The tool's command line writing to `out`, for each command that writes a file.
QStringList WritingCommand(const QString& command, const QString& out)
{
    const QString corporate = Fixture(QStringLiteral("Corporate.qrv"));
    if (command == u"save")
        return {command, corporate, QStringLiteral("-o"), out};
    if (command == u"export")
        return {command, corporate, QStringLiteral("-o"), out};
    if (command == u"import") {
        return {command, corporate, QStringLiteral("--into"), QStringLiteral("Corporate \\ Suppliers"),
                QStringLiteral("--from"), Fixture(QStringLiteral("Branch.qrv")), QStringLiteral("-o"), out};
    }
    if (command == u"report")
        return {command, corporate, QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("-o"), out};
    // Any other command is taken as merge, with the same profile given for all three inputs.
    return {command, corporate, corporate, corporate, QStringLiteral("-o"), out}; // merge
}

} // namespace

class TestCliSafety : public QObject {
    Q_OBJECT
private slots:
    void linksRefusedOrFollowed_data();
    void linksRefusedOrFollowed();
    void cutOffProfileRefusedByEveryCommand_data();
    void cutOffProfileRefusedByEveryCommand();
    void doubleDashEndsTheOptions_data();
    void doubleDashEndsTheOptions();
    void c1AndBidiControlsShownAsEscapes_data();
    void c1AndBidiControlsShownAsEscapes();
};

void TestCliSafety::linksRefusedOrFollowed_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("link"); // what OUT is: a link of which kind
    QTest::addColumn<bool>("refused");
    // Each writing command meets the two kinds of link refused in every case. The remaining
    // variants are tried with save, and with report for an own link.
    for (const char* command : {"save", "export", "import", "report", "merge"}) {
        QTest::addRow("%s, stranger's link in a sticky folder", command) << QString::fromLatin1(command)
                                                                         << QStringLiteral("stranger sticky") << true;
        QTest::addRow("%s, dangling link", command) << QString::fromLatin1(command) << QStringLiteral("dangling")
                                                    << true;
    }
    QTest::newRow("save, stranger's link in a world-writable folder") << QStringLiteral("save")
                                                                     << QStringLiteral("stranger open") << true;
    QTest::newRow("save, stranger's link to a stranger's link") << QStringLiteral("save")
                                                               << QStringLiteral("chain") << true;
    QTest::newRow("save, own link in a sticky folder") << QStringLiteral("save") << QStringLiteral("own sticky")
                                                       << false;
    QTest::newRow("report, own link in a sticky folder") << QStringLiteral("report") << QStringLiteral("own sticky")
                                                         << false;
    QTest::newRow("save, stranger's link in a private folder") << QStringLiteral("save")
                                                              << QStringLiteral("stranger private") << false;
}

void TestCliSafety::linksRefusedOrFollowed()
{
    QFETCH(QString, command);
    QFETCH(QString, link);
    QFETCH(bool, refused);
    // Rows with a link owned by another user are skipped unless CanHandLinksToStrangers allows
    // making one.
    if (link.startsWith(u"stranger") || link == u"chain") {
        if (!CanHandLinksToStrangers())
            QSKIP("only root can make a link owned by another user");
    }
    QTemporaryDir root;
    // The victim's file, outside the shared folder.
    const QString home = root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    const QString victim = home + QStringLiteral("/.bashrc");
    QVERIFY(WriteBytes(victim, "precious\n"));
    const QString shared = root.filePath(QStringLiteral("shared"));
    // The flag is false only for "stranger open", the world-writable folder without the sticky
    // bit.
    QVERIFY(MakeSharedFolder(shared, link != u"stranger open"));
    QString folder = shared;
    // For "stranger private", the link lives in a new folder made by mkpath instead of the shared
    // one, and the tool must follow it.
    if (link == u"stranger private") {
        folder = root.filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(folder));
    }
    const QString out = folder + QStringLiteral("/weekly.qrv");
    const QString missing = home + QStringLiteral("/created-by-the-link");
    if (link == u"dangling") {
        // A dangling link points at a file that does not yet exist in home.
        QVERIFY(MakeLink(missing, out));
    } else if (link == u"chain") {
        // For "chain", a stranger-owned hop in the shared folder leads to the victim, and out is
        // the user's own link to that hop. Only the second step belongs to the stranger, yet the
        // whole chain is refused.
        QVERIFY(MakeLink(victim, shared + QStringLiteral("/hop"), kStrangerUid));
        QVERIFY(MakeLink(shared + QStringLiteral("/hop"), out, geteuid()));
    } else {
        QVERIFY(MakeLink(victim, out, link.startsWith(u"own") ? geteuid() : kStrangerUid));
    }

    const Run run = Cli(WritingCommand(command, out));
    if (!refused) {
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // A followed link writes over the target's contents, and out stays a symbolic link rather
        // than being replaced by a regular file.
        QVERIFY(ReadBytes(victim) != "precious\n"); // written through the link the user trusts
        QVERIFY(QFileInfo(out).isSymLink());
        return;
    }
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());
    // The message names the link and the file it leads to.
    QVERIFY2(run.err.startsWith(QStringLiteral("quorvane-cli: Error 70: Could not open file '") + out +
                                QStringLiteral("'.\n")),
             qPrintable(run.err));
    // The message names the link's target: the missing file for a dangling link, otherwise the
    // victim.
    QVERIFY2(run.err.contains(link == u"dangling" ? missing : victim), qPrintable(run.err));
    // Nothing written: the victim's file as it was, the link's target not created, no temporary.
    QCOMPARE(ReadBytes(victim), QByteArray("precious\n"));
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(QFileInfo(out).isSymLink());
    // home still holds only .bashrc, so no temporary file was left beside the target.
    QCOMPARE(QDir(home).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The folder holds only the link, plus the hop for "chain", so no temporary was left there
    // either.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), link == u"chain" ? 2 : 1);
}

void TestCliSafety::cutOffProfileRefusedByEveryCommand_data()
{
    // "%cut": the profile cut off after its first subrisk's name; "%whole": the profile itself.
    QTest::addColumn<QStringList>("arguments");
    const QString cut = QStringLiteral("%cut");
    const QString whole = QStringLiteral("%whole");
    const QString out = QStringLiteral("%out");
    QTest::newRow("show") << QStringList{QStringLiteral("show"), cut};
    QTest::newRow("show --json") << QStringList{QStringLiteral("show"), cut, QStringLiteral("--json")};
    QTest::newRow("find") << QStringList{QStringLiteral("find"), cut, QStringLiteral("Sup")};
    QTest::newRow("check") << QStringList{QStringLiteral("check"), cut};
    QTest::newRow("rank") << QStringList{QStringLiteral("rank"), cut};
    QTest::newRow("diff, old cut") << QStringList{QStringLiteral("diff"), cut, whole};
    QTest::newRow("diff, new cut") << QStringList{QStringLiteral("diff"), whole, cut};
    QTest::newRow("merge, theirs cut") << QStringList{QStringLiteral("merge"), whole, whole, cut, QStringLiteral("-o"), out};
    QTest::newRow("save") << QStringList{QStringLiteral("save"), cut, QStringLiteral("-o"), out};
    QTest::newRow("export") << QStringList{QStringLiteral("export"), cut, QStringLiteral("-o"), out};
    QTest::newRow("report") << QStringList{QStringLiteral("report"), cut, QStringLiteral("--format"),
                                           QStringLiteral("html"), QStringLiteral("-o"), out};
    QTest::newRow("import from a cut branch")
        << QStringList{QStringLiteral("import"), whole, QStringLiteral("--into"), QStringLiteral("Corporate \\ Suppliers"),
                       QStringLiteral("--from"), cut, QStringLiteral("-o"), out};
}

void TestCliSafety::cutOffProfileRefusedByEveryCommand()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    const QByteArray bytes = ReadBytes(Fixture(QStringLiteral("Corporate.qrv")));
    // The cut profile keeps the first cutAt + 20 bytes, so it ends just after the Suppliers line,
    // partway through the profile.
    const qsizetype cutAt = bytes.indexOf("\tRisk=Suppliers\r\n");
    // indexOf gives -1 when the marker is missing, and first() needs a length no larger than the
    // array.
    QVERIFY(cutAt > 0);
    const QString cut = folder.filePath(QStringLiteral("Corporate.qrv"));
    QVERIFY(WriteBytes(cut, bytes.first(cutAt + 20)));
    const QString out = folder.filePath(QStringLiteral("out.qrv"));
    arguments.replaceInStrings(QStringLiteral("%cut"), cut);
    arguments.replaceInStrings(QStringLiteral("%whole"), Fixture(QStringLiteral("Corporate.qrv")));
    arguments.replaceInStrings(QStringLiteral("%out"), out);
    const Run run = Cli(arguments);
    QCOMPARE(run.status, 1);
    // Every command gives this same message, writes nothing to standard output and creates no
    // output file.
    QCOMPARE(run.err, QStringLiteral("quorvane-cli: Error: The risk profile could not be opened due to an unexpected "
                                     "end of file\n"));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFileInfo::exists(out));
}

void TestCliSafety::doubleDashEndsTheOptions_data()
{
    // Run in a folder holding the profile "-Dash.qrv"; options go before "--".
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    const QString dash = QStringLiteral("-Dash.qrv");
    const QString end = QStringLiteral("--");
    const QString o = QStringLiteral("-o");
    // Options go before "--" and the dash-named profile after it. check exits 3 with empty
    // standard error, so 3 is a result here, not an error.
    QTest::newRow("show") << QStringList{QStringLiteral("show"), end, dash} << 0;
    QTest::newRow("show --json") << QStringList{QStringLiteral("show"), QStringLiteral("--json"), end, dash} << 0;
    QTest::newRow("save") << QStringList{QStringLiteral("save"), o, QStringLiteral("out.qrv"), end, dash} << 0;
    QTest::newRow("export") << QStringList{QStringLiteral("export"), o, QStringLiteral("out.qrv"), end, dash} << 0;
    // The dash-named file as an option's value, given to --from before "--", is taken as a value,
    // not as an option.
    QTest::newRow("import") << QStringList{QStringLiteral("import"), QStringLiteral("--into"),
                                           QStringLiteral("-Dash \\ Suppliers"), QStringLiteral("--from"), dash, o,
                                           QStringLiteral("out.qrv"), end, dash}
                            << 0;
    QTest::newRow("report") << QStringList{QStringLiteral("report"), QStringLiteral("--format"), QStringLiteral("csv"), o,
                                           QStringLiteral("out.csv"), end, dash}
                            << 0;
    QTest::newRow("rank") << QStringList{QStringLiteral("rank"), end, dash} << 0;
    QTest::newRow("check") << QStringList{QStringLiteral("check"), end, dash} << 3;
    QTest::newRow("find") << QStringList{QStringLiteral("find"), end, dash, QStringLiteral("-Dash")} << 0;
    QTest::newRow("diff") << QStringList{QStringLiteral("diff"), end, dash, dash} << 0;
    QTest::newRow("merge") << QStringList{QStringLiteral("merge"), o, QStringLiteral("out.qrv"), end, dash, dash, dash} << 0;
}

void TestCliSafety::doubleDashEndsTheOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QTemporaryDir folder;
    QVERIFY(QFile::copy(Fixture(QStringLiteral("Corporate.qrv")), folder.filePath(QStringLiteral("-Dash.qrv"))));
    QProcess process;
    // The working directory must be the folder so that the relative "-Dash.qrv" resolves. Cli is
    // not used, and Finish collects the result.
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(QRV_CLI_PATH), arguments);
    const Run run = Finish(process);
    QVERIFY2(run.status == status, qPrintable(run.err));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
}

void TestCliSafety::c1AndBidiControlsShownAsEscapes_data()
{
    // A name of C1 controls (CSI clears the screen, OSC sets the title, as ESC [ and ESC ] do),
    // DEL and a right-to-left override.
    QTest::addColumn<QStringList>("arguments"); // "%1": the profile
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // a whole line of standard output or standard error
    const QString name = QStringLiteral("A\\x9b2J\\x9d0;t\\x9c\\x7fB\\u202e \\u2066x\\u2069");
    QTest::newRow("show") << QStringList{QStringLiteral("show"), QStringLiteral("%1")} << 0
                          << QStringLiteral("  ") + name + QStringLiteral(", Risk 100%");
    QTest::newRow("find") << QStringList{QStringLiteral("find"), QStringLiteral("%1"), QStringLiteral("a")} << 0
                          << QStringLiteral("Names \\ ") + name;
    // rank and check have no expected line. For them, only the escape's presence and the absence
    // of raw controls are checked.
    QTest::newRow("rank") << QStringList{QStringLiteral("rank"), QStringLiteral("%1")} << 0 << QString();
    QTest::newRow("check") << QStringList{QStringLiteral("check"), QStringLiteral("%1"), QStringLiteral("--today"),
                                          QStringLiteral("01/06/1999")}
                           << 3 << QString();
    // The search term is echoed back escaped in the no-match message, with exit status 3.
    QTest::newRow("find, no match") << QStringList{QStringLiteral("find"), QStringLiteral("%1"),
                                                   QStringLiteral("\u009b2J\u202e")}
                                    << 3 << QStringLiteral("No risk matches '\\x9b2J\\u202e'");
}

void TestCliSafety::c1AndBidiControlsShownAsEscapes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, line);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Names.qrv"));
    // The profile is written as UTF-8 with CRLF line endings. Manager1 carries a raw control too,
    // so any output that shows managers is covered.
    QVERIFY(WriteBytes(path, QStringLiteral("Risk=Top\r\n{\r\n\tRisk=A\u009b2J\u009d0;t\u009c\u007fB\u202e \u2066x\u2069\r\n"
                                            "\t{\r\n\t\tManager1=M\u009b31m\r\n\t\tDueDate=01/01/1999\r\n\t}\r\n}\r\n")
                                 .toUtf8()));
    arguments.replaceInStrings(QStringLiteral("%1"), path);
    const Run run = Cli(arguments);
    QCOMPARE(run.status, status);
    if (!line.isEmpty()) {
        QVERIFY2(run.out.split(u'\n').contains(line) || run.err.split(u'\n').contains(line),
                 qPrintable(run.out + run.err));
    }
    // At least one stream must show the escaped form, which proves the name reached the output.
    QVERIFY(run.out.contains(QStringLiteral("\\x9b")) || run.err.contains(QStringLiteral("\\x9b")));
    // Nothing a terminal would obey or that turns the line around.
    for (const QString& text : {run.out, run.err}) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Allowed characters are printable ones from 0x20 up, tab and newline. Rejected are
            // DEL and the C1 range 0x7F to 0x9F, the bidirectional embeddings and overrides 0x202A
            // to 0x202E, and the isolates 0x2066 to 0x2069.
            QVERIFY2((u >= 0x20 || u == u'\t' || u == u'\n') && !(u >= 0x7F && u <= 0x9F) &&
                         !(u >= 0x202A && u <= 0x202E) && !(u >= 0x2066 && u <= 0x2069),
                     qPrintable(QString::number(u, 16)));
        }
    }
}

QTEST_GUILESS_MAIN(TestCliSafety)
#include "TestCliSafety.moc"
