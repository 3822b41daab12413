/*
 * Runs the command-line tool's "history" command against a git repository that GitHistoryFixture
 * builds once in initTestCase. The tests share repo_ and scheme_, so initTestCase has to succeed
 * before any other slot. QtTest runs it first and skips the rest if it fails. Each test calls Cli
 * with the profile's path and checks the exit status, standard output and standard error. text and
 * json expect the same five rows, newest first: the working copy, then four commits. The last two
 * tests damage a clone, one shallow and one missing an object, and expect partial output with a
 * warning rather than a failure.
 */
#include "CliRun.h"
#include "GitHistoryFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestCliHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void text();
    void json();
    void riskThroughRename_data();
    void riskThroughRename();
    void failures_data();
    void failures();
    void shallowClone();
    void missingObject();

private:
    GitHistoryFixture repo_;
    QString scheme_;
};

void TestCliHistory::initTestCase()
{
    QVERIFY(repo_.Create());
    scheme_ = repo_.FilePath(QStringLiteral("Scheme.qrv"));
}

void TestCliHistory::text()
{
    const Run run = Cli({QStringLiteral("history"), scheme_});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // Commit ids appear abbreviated to their first seven characters. The working-copy row has no
    // id, and the oldest commit leaves its change column blank because no earlier version exists
    // to compare against. "1 change" and "3 changes" show that the tool picks the singular or
    // plural form by count.
    const QString expected =
        QStringLiteral("working copy  01/07/1999  value 0%    tolerable 40%   4 risks  1 change\n") +
        repo_.Id(QStringLiteral("HEAD")).left(7) +
        QStringLiteral("       01/06/1999  value 33%   tolerable 40%   4 risks  3 changes  Beta is Gamma\n") +
        repo_.Id(QStringLiteral("HEAD~1")).left(7) +
        QStringLiteral("       01/05/1999  value 50%   tolerable 50%   3 risks  0 changes  Renamed\n") +
        repo_.Id(QStringLiteral("HEAD~2")).left(7) +
        QStringLiteral("       01/04/1999  value 50%   tolerable 50%   3 risks  1 change   Alpha treated\n") +
        repo_.Id(QStringLiteral("HEAD~3")).left(7) +
        QStringLiteral("       01/03/1999  value 100%  tolerable 50%   3 risks             First version\n");
    QCOMPARE(run.out, expected);
}

void TestCliHistory::json()
{
    const Run run = Cli({QStringLiteral("history"), scheme_, QStringLiteral("--json")});
    QCOMPARE(run.status, 0);
    // Unlike the text output, the JSON rows carry the full commit id, so row glues Id(revision)
    // onto the rest of each object.
    auto row = [this](const char* revision, const char* rest) {
        return QStringLiteral("{\"Commit\":\"") + repo_.Id(QString::fromUtf8(revision)) + QStringLiteral("\",") +
               QString::fromUtf8(rest);
    };
    // The working copy has a null Commit and empty Author and Subject. The oldest commit has null
    // Changes, matching the blank column in the text form. Each object sits on its own line, so
    // the comparison is byte for byte.
    const QString expected =
        QStringLiteral("[\n{\"Commit\":null,\"Date\":\"01/07/1999\",\"Author\":\"\",\"Subject\":\"\",\"Value\":0,"
                       "\"Tolerable\":40,\"Risks\":4,\"Changes\":1},\n") +
        row("HEAD", "\"Date\":\"01/06/1999\",\"Author\":\"Ann Author\",\"Subject\":\"Beta is Gamma\",\"Value\":33,"
                    "\"Tolerable\":40,\"Risks\":4,\"Changes\":3},\n") +
        row("HEAD~1", "\"Date\":\"01/05/1999\",\"Author\":\"Ann Author\",\"Subject\":\"Renamed\",\"Value\":50,"
                      "\"Tolerable\":50,\"Risks\":3,\"Changes\":0},\n") +
        row("HEAD~2", "\"Date\":\"01/04/1999\",\"Author\":\"Ann Author\",\"Subject\":\"Alpha treated\",\"Value\":50,"
                      "\"Tolerable\":50,\"Risks\":3,\"Changes\":1},\n") +
        row("HEAD~3", "\"Date\":\"01/03/1999\",\"Author\":\"Ann Author\",\"Subject\":\"First version\",\"Value\":100,"
                      "\"Tolerable\":50,\"Risks\":3,\"Changes\":null}\n]\n");
    QCOMPARE(run.out, expected);
    // The exact comparison alone would pass for a well-laid-out string that is not JSON, so the
    // output is also parsed. fromJson gives a null document on a parse error.
    QVERIFY(!QJsonDocument::fromJson(run.out.toUtf8()).isNull());
}

void TestCliHistory::riskThroughRename_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("values"); // newest first, "-" where the risk does not exist
    // Gamma was Beta before the fourth commit; Delta came in with it.
    QTest::newRow("renamed risk") << QStringLiteral("Scheme \\ Gamma")
                                  << QStringList{QStringLiteral("0%"), QStringLiteral("100%"), QStringLiteral("100%"), QStringLiteral("100%"), QStringLiteral("100%")};
    QTest::newRow("added risk") << QStringLiteral("Scheme \\ Delta") << QStringList{QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    QTest::newRow("unchanged risk") << QStringLiteral("Scheme \\ Alpha") << QStringList{QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("100%")};
}

void TestCliHistory::riskThroughRename()
{
    QFETCH(QString, path);
    QFETCH(QStringList, values);
    const Run run = Cli({QStringLiteral("history"), scheme_, QStringLiteral("--risk"), path});
    QCOMPARE(run.status, 0);
    QStringList found;
    // Takes the word after "value " on each line. For example, "...  value 33%   tolerable 40%
    // ..." gives "33%   tolerable 40% ..." after the first section, and then "33%". Rows where the
    // risk does not exist must print "-" in that place.
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts))
        found << line.section(QStringLiteral("value "), 1).section(u' ', 0, 0);
    QCOMPARE(found, values);
    // The JSON form must agree row for row. A null Value stands for "-", and an integer n stands
    // for "n%".
    const Run json = Cli({QStringLiteral("history"), scheme_, QStringLiteral("--risk"), path, QStringLiteral("--json")});
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(rows.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QJsonValue value = rows[i].toObject().value(QStringLiteral("Value"));
        QCOMPARE(value.isNull() ? QStringLiteral("-") : QString::number(value.toInt()) + u'%', values[i]);
    }
}

void TestCliHistory::failures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Messages are matched with contains, so each holds only the fixed text after the quoted path.
    // Status 1 is a refusal of well-formed usage, and status 2 is a usage error.
    QTest::newRow("outside a repository") << QStringLiteral("outside") << QStringList() << 1
                                          << QStringLiteral("' is not in a git work tree");
    QTest::newRow("untracked") << QStringLiteral("untracked") << QStringList() << 1
                               << QStringLiteral("' has no committed version in git");
    // Beta is only Gamma's earlier name, and naming it is refused rather than followed through the
    // rename.
    QTest::newRow("no such risk") << QStringLiteral("Scheme.qrv")
                                  << QStringList{QStringLiteral("--risk"), QStringLiteral("Scheme \\ Beta")} << 1
                                  << QStringLiteral("No risk is selected");
    QTest::newRow("unknown option") << QStringLiteral("Scheme.qrv") << QStringList{QStringLiteral("--all")} << 2
                                    << QStringLiteral("unknown option --all");
    // An empty file leaves the profile argument out entirely.
    QTest::newRow("no profile") << QString() << QStringList() << 2 << QStringLiteral("give exactly one PROFILE");
}

void TestCliHistory::failures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, message);
    QString path;
    // "outside" and "untracked" are markers that make a real file on the spot. The first is
    // written one level above the work tree, at the path TemporaryPath gives, so git does not see
    // it as part of the work tree.
    if (file == u"outside") {
        path = repo_.TemporaryPath(QStringLiteral("Outside.qrv"));
        QVERIFY(repo_.Write(QStringLiteral("../Outside.qrv"), 10, {}));
    } else if (file == u"untracked") {
        path = repo_.FilePath(QStringLiteral("Untracked.qrv"));
        // The file is written inside the work tree but never added or committed.
        QVERIFY(repo_.Write(QStringLiteral("Untracked.qrv"), 10, {}));
    } else if (!file.isEmpty()) {
        path = repo_.FilePath(file);
    }
    QStringList arguments{QStringLiteral("history")};
    if (!path.isEmpty())
        arguments << path;
    const Run run = Cli(arguments + options);
    QCOMPARE(run.status, status);
    // Every failure carries the tool's prefix on standard error and leaves standard output empty.
    QVERIFY2(run.err.startsWith(QStringLiteral("quorvane-cli: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

void TestCliHistory::shallowClone()
{
    const QString clone = repo_.TemporaryPath(QStringLiteral("shallow"));
    QVERIFY(repo_.Git({QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--depth"), QStringLiteral("2"),
                       QStringLiteral("file://") + repo_.Root(), clone}));
    const Run run = Cli({QStringLiteral("history"), clone + QStringLiteral("/Scheme.qrv")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.count(u'\n'), 2); // the two commits the clone holds
    // A truncated history is a warning, with exit status 0. The warning names HEAD~1, the oldest
    // commit the clone holds.
    QVERIFY2(run.err.startsWith(QStringLiteral("quorvane-cli: The history is incomplete: the commits before ") +
                                repo_.Id(QStringLiteral("HEAD~1")).left(7)),
             qPrintable(run.err));
}

void TestCliHistory::missingObject()
{
    // A copy of the repository that has lost the contents of the second commit's file (which the
    // rename commit shares).
    const QString copy = repo_.TemporaryPath(QStringLiteral("broken"));
    // --no-local makes git copy the objects into packs instead of hardlinking the source's object
    // files, so deleting one here cannot touch the fixture.
    QVERIFY(repo_.Git({QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--no-local"), repo_.Root(), copy}));
    QString blob;
    // The file was called Plan.qrv before the "Renamed" commit. rev-parse prints the blob id
    // followed by a newline, which trimmed removes.
    QVERIFY(repo_.Git({QStringLiteral("rev-parse"), QStringLiteral("HEAD~2:Plan.qrv")}, &blob));
    blob = blob.trimmed();
    // Objects of a clone come packed: unpack them all, then take the one away.
    QDir pack(copy + QStringLiteral("/.git/objects/pack"));
    // git unpack-objects skips objects the repository already has, so each pack is first moved out
    // of objects/pack before being fed back in on standard input.
    for (const QString& name : pack.entryList({QStringLiteral("*.pack")})) {
        QFile packed(pack.filePath(name));
        QVERIFY(packed.rename(copy + QStringLiteral("/") + name));
        QProcess unpack;
        unpack.setWorkingDirectory(copy);
        unpack.setStandardInputFile(copy + QStringLiteral("/") + name);
        unpack.start(QStringLiteral("git"), {QStringLiteral("unpack-objects"), QStringLiteral("-q")});
        QVERIFY(unpack.waitForFinished(60000) && unpack.exitCode() == 0);
        QVERIFY(QFile::remove(copy + QStringLiteral("/") + name));
        // The pack's index is removed too, and the result is not checked.
        QFile::remove(pack.filePath(QString(name).replace(QStringLiteral(".pack"), QStringLiteral(".idx"))));
    }
    // A loose object lives at objects/<first two hex digits>/<the rest>.
    QVERIFY(QFile::remove(copy + QStringLiteral("/.git/objects/") + blob.left(2) + u'/' + blob.mid(2)));
    const Run run = Cli({QStringLiteral("history"), copy + QStringLiteral("/Scheme.qrv")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.count(u'\n'), 2); // the latest commit and the first
    // The second commit and the rename commit share the deleted blob, so both fail to read. Exit
    // status stays 0 and the warning counts 2.
    QVERIFY2(run.err.startsWith(QStringLiteral("quorvane-cli: 2 versions could not be read: ")), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliHistory)
#include "TestCliHistory.moc"
