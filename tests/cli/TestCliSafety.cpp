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
    return {command, corporate, corporate, corporate, QStringLiteral("-o"), out}; // merge
}

} // namespace

class TestCliSafety : public QObject {
    Q_OBJECT
private slots:
    void linksRefusedOrFollowed_data();
    void linksRefusedOrFollowed();
};

void TestCliSafety::linksRefusedOrFollowed_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("link"); // what OUT is: a link of which kind
    QTest::addColumn<bool>("refused");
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
    QVERIFY(MakeSharedFolder(shared, link != u"stranger open"));
    QString folder = shared;
    if (link == u"stranger private") {
        folder = root.filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(folder));
    }
    const QString out = folder + QStringLiteral("/weekly.qrv");
    const QString missing = home + QStringLiteral("/created-by-the-link");
    if (link == u"dangling") {
        QVERIFY(MakeLink(missing, out));
    } else if (link == u"chain") {
        QVERIFY(MakeLink(victim, shared + QStringLiteral("/hop"), kStrangerUid));
        QVERIFY(MakeLink(shared + QStringLiteral("/hop"), out, geteuid()));
    } else {
        QVERIFY(MakeLink(victim, out, link.startsWith(u"own") ? geteuid() : kStrangerUid));
    }

    const Run run = Cli(WritingCommand(command, out));
    if (!refused) {
        QVERIFY2(run.status == 0, qPrintable(run.err));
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
    QVERIFY2(run.err.contains(link == u"dangling" ? missing : victim), qPrintable(run.err));
    // Nothing written: the victim's file as it was, the link's target not created, no temporary.
    QCOMPARE(ReadBytes(victim), QByteArray("precious\n"));
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(QFileInfo(out).isSymLink());
    QCOMPARE(QDir(home).entryList(QDir::Files | QDir::Hidden).size(), 1);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), link == u"chain" ? 2 : 1);
}

QTEST_GUILESS_MAIN(TestCliSafety)
#include "TestCliSafety.moc"
