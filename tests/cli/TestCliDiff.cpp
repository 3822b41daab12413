/*
 * Runs the command-line tool's diff and merge commands on profiles written from sketches. It
 * checks the exit status, standard output, standard error and the JSON form of each change. Write
 * builds a profile with Sketch, makes any folders in the name and writes it with a fixed date and
 * a chosen time. Merged reads a merged file back as an opened file is loaded and compares it with
 * an expected sketch through CompareProfiles, so an empty list means the merge produced that tree.
 * Each case writes its files under its own folder inside the shared temporary folder.
 */
#include "CliRun.h"
#include "SketchedProfileTexts.h"
#include "analysis/ProfileDiff.h"
#include "profile/ProfileLoader.h"
#include "profile/ProfileWriter.h"
#include "util/Clock.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qrv;

namespace {

// Gathers QStrings into a list so command lines can be written as brace lists.
QStringList Args(std::initializer_list<QString> items)
{
    return QStringList(items);
}

// Short form for UTF-8 literals, which may hold the arrow and the control characters used below.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestCliDiff : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void kinds_data();
    void kinds();
    void wholeText();
    void resavedIsEqual();
    void statuses();
    void mergeClean();
    void mergeConflict();

private:
    // Writes the sketch as `name` (a file name, or folder/file name) and returns its path.
    QString Write(const QString& name, const QString& sketch, QTime time = QTime(9, 30));
    QStringList Merged(const QString& path, const QString& expectedSketch);
    // Shared by every case and removed at the end. File names carry a case folder so cases do not
    // overwrite each other's files.
    QTemporaryDir folder_;
};

QString TestCliDiff::Write(const QString& name, const QString& sketch, QTime time)
{
    Profile profile;
    Sketch(profile, sketch);
    const QString path = folder_.filePath(name);
    // Creates the case, old or new folder first, so the file can be written into a folder that did
    // not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The time joins the fixed date in the clock, so two writes of one sketch can differ only in
    // their header time.
    const FixedClock clock(QDate(1999, 6, 1), time);
    const QString error =
        WriteProfileFile(path, profile, profile.RootRisk(), true, AllPropertyFlags(true), clock, nullptr);
    return error.isEmpty() ? path : QString();
}

void TestCliDiff::initTestCase()
{
    // Every case writes here, so an unusable temporary folder ends the run.
    QVERIFY(folder_.isValid());
}

void TestCliDiff::kinds_data()
{
    QTest::addColumn<QString>("oldSketch");
    QTest::addColumn<QString>("newSketch");
    QTest::addColumn<QString>("line");   // the first line of the text
    QTest::addColumn<QString>("object"); // the first change in JSON
    // Each row's old and new sketches differ in one thing, so both the first text line and the
    // first JSON change name that kind.
    auto row = [](const char* name, const char* oldSketch, const char* newSketch, const char* line, const char* object) {
        QTest::newRow(name) << S(oldSketch) << S(newSketch) << S(line) << S(object);
    };
    // Text lines pad the kind to 17 characters, the width of reference-removed, and then give the
    // full risk name. Added and removed count the risks in the subtree, so B with B1 counts 2.
    row("added", "T\n A 1 1", "T\n A 1 1\n B 1 1\n  B1 1 1", "added             P \\ B (2 risks)",
        R"j({"Kind":"added","Risk":"P \\ B","Old":"","New":"","Risks":2})j");
    row("removed", "T\n A 1 1\n B 1 1", "T\n A 1 1", "removed           P \\ B (1 risk)",
        R"j({"Kind":"removed","Risk":"P \\ B","Old":"","New":"","Risks":1})j");
    // B replaced by C at the same place with the same weight is reported as a rename, not as a
    // removal and an addition.
    row("renamed", "T\n A 1 1\n B 1 1", "T\n A 1 1\n C 1 1", "renamed           P \\ C: B → C",
        R"j({"Kind":"renamed","Risk":"P \\ C","Old":"B","New":"C","Risks":1})j");
    // X keeps its weight and moves from under A to under B, so it is reported as moved, with both
    // full paths.
    row("moved", "T\n A 1 1\n  X 3 1\n B 1 1", "T\n A 1 1\n B 1 1\n  X 3 1",
        "moved             P \\ B \\ X: P \\ A \\ X → P \\ B \\ X",
        R"j({"Kind":"moved","Risk":"P \\ B \\ X","Old":"P \\ A \\ X","New":"P \\ B \\ X","Risks":1})j");
    row("weight", "T\n A 1 1", "T\n A 2 1", "weight            P \\ A: 1 → 2",
        R"j({"Kind":"weight","Risk":"P \\ A","Old":"1","New":"2","Risks":1})j");
    row("tolerable", "T\n A 1 1 tol=5", "T\n A 1 1 tol=6", "tolerable         P \\ A: 5% → 6%",
        R"j({"Kind":"tolerable","Risk":"P \\ A","Old":"5%","New":"6%","Risks":1})j");
    row("present", "T\n A 1 0", "T\n A 1 1", "present           P \\ A: eliminated → present",
        R"j({"Kind":"present","Risk":"P \\ A","Old":"eliminated","New":"present","Risks":1})j");
    row("due date", "T\n A 1 1 due=01/01/2000", "T\n A 1 1 due=02/01/2000", "due-date          P \\ A: 01/01/2000 → 02/01/2000",
        R"j({"Kind":"due-date","Risk":"P \\ A","Old":"01/01/2000","New":"02/01/2000","Risks":1})j");
    row("manager1", "staff: Ann\nT\n A 1 1", "staff: Ann\nT\n A 1 1 m1=Ann", "manager1          P \\ A: (not set) → Ann",
        R"j({"Kind":"manager1","Risk":"P \\ A","Old":"(not set)","New":"Ann","Risks":1})j");
    row("manager2", "staff: Ann\nT\n A 1 1 m2=Ann", "staff: Ann\nT\n A 1 1", "manager2          P \\ A: Ann → (not set)",
        R"j({"Kind":"manager2","Risk":"P \\ A","Old":"Ann","New":"(not set)","Risks":1})j");
    // An underscore in a sketch value stands for a space: y_z becomes y z.
    row("nature", "T\n A 1 1 nature=x", "T\n A 1 1 nature=y_z", "nature            P \\ A: x → y z",
        R"j({"Kind":"nature","Risk":"P \\ A","Old":"x","New":"y z","Risks":1})j");
    // An empty text shows as (empty), and an unset manager as (not set).
    row("notes", "T\n A 1 1", "T\n A 1 1 notes=Letters", "notes             P \\ A: (empty) → Letters",
        R"j({"Kind":"notes","Risk":"P \\ A","Old":"(empty)","New":"Letters","Risks":1})j");
    row("budget notes", "T\n A 1 1 btext=a", "T\n A 1 1 btext=b", "budget-notes      P \\ A: a → b",
        R"j({"Kind":"budget-notes","Risk":"P \\ A","Old":"a","New":"b","Risks":1})j");
    row("budget", "T\n A 1 1 budget=10", "T\n A 1 1 budget=12.5", "budget            P \\ A: 10 → 12.5",
        R"j({"Kind":"budget","Risk":"P \\ A","Old":"10","New":"12.5","Risks":1})j");
    row("actual notes", "T\n A 1 1 atext=a", "T\n A 1 1 atext=b", "actual-notes      P \\ A: a → b",
        R"j({"Kind":"actual-notes","Risk":"P \\ A","Old":"a","New":"b","Risks":1})j");
    row("actual", "T\n A 1 1 actual=3", "T\n A 1 1 actual=4", "actual            P \\ A: 3 → 4",
        R"j({"Kind":"actual","Risk":"P \\ A","Old":"3","New":"4","Risks":1})j");
    // Reference changes put the one path in New or Old and leave the other empty.
    row("reference added", "T\n A 1 1", "T\n A 1 1 url=http://x", "reference-added   P \\ A: http://x",
        R"j({"Kind":"reference-added","Risk":"P \\ A","Old":"","New":"http://x","Risks":1})j");
    row("reference removed", "T\n A 1 1 file=/y", "T\n A 1 1", "reference-removed P \\ A: /y",
        R"j({"Kind":"reference-removed","Risk":"P \\ A","Old":"/y","New":"","Risks":1})j");
    // Employee changes put the employee's name where the risk would go, with the changed field in
    // parentheses.
    row("employee added", "T", "staff: Bo\nT", "employee-added    Bo",
        R"j({"Kind":"employee-added","Risk":"Bo","Old":"","New":"","Risks":1})j");
    row("employee removed", "staff: Bo\nT", "T", "employee-removed  Bo",
        R"j({"Kind":"employee-removed","Risk":"Bo","Old":"","New":"","Risks":1})j");
    row("employee changed", "staff: Bo\nT", "staff: Bo\nT\nemployee: Bo dept=Sales", "employee-changed  Bo (Department): (empty) → Sales",
        R"j({"Kind":"employee-changed","Risk":"Bo (Department)","Old":"(empty)","New":"Sales","Risks":1})j");
    // A control character of a name is shown, not obeyed; JSON escapes as JSON does.
    row("control character", "T\n A 1 1", "T\n A\x1b[2J 1 1", "renamed           P \\ A\\x1b[2J: A → A\\x1b[2J",
        R"j({"Kind":"renamed","Risk":"P \\ A\u001b[2J","Old":"A","New":"A\u001b[2J","Risks":1})j");
}

void TestCliDiff::kinds()
{
    QFETCH(QString, oldSketch);
    QFETCH(QString, newSketch);
    QFETCH(QString, line);
    QFETCH(QString, object);
    // The data tag, with spaces turned into dashes, names the row's folder. Both files are called
    // P, so the top risk is P on both sides and only the sketched change differs.
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
    const QString oldPath = Write(tag + QStringLiteral("/old/P.qrv"), oldSketch);
    const QString newPath = Write(tag + QStringLiteral("/new/P.qrv"), newSketch);
    QVERIFY(!oldPath.isEmpty() && !newPath.isEmpty());
    const Run text = Cli(Args({QStringLiteral("diff"), oldPath, newPath}));
    // Status 3 means changes were found, yet the command succeeded, as the empty err shows.
    QCOMPARE(text.status, 3);
    QCOMPARE(text.err, QString());
    // Only the first line is compared. Later lines may list value changes and a count, as
    // wholeText shows.
    QCOMPARE(text.out.section(u'\n', 0, 0), line);
    const Run json = Cli(Args({QStringLiteral("diff"), oldPath, newPath, QStringLiteral("--json")}));
    QCOMPARE(json.status, 3);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The JSON output is an object whose Changes array holds one object per change. The first one
    // is compared whole with the row's.
    const QJsonObject first = document.object().value(QStringLiteral("Changes")).toArray().first().toObject();
    QCOMPARE(first, QJsonDocument::fromJson(object.toUtf8()).object());
    // Every change has exactly five keys, even where Old and New are empty.
    QCOMPARE(first.keys().size(), 5); // fixed keys
}

void TestCliDiff::wholeText()
{
    // A 100 -> 0 (eliminated), so the top risk goes from 100 to floor(100 x 1 / 3) = 33; B does
    // not move and is not listed.
    const QString oldPath = Write(QStringLiteral("whole/old/Board.qrv"), S("T\n A 2 1\n B 1 1"));
    const QString newPath = Write(QStringLiteral("whole/new/Board.qrv"), S("T\n A 2 0\n B 1 1\n C 0 1"));
    // The text lists the changes, then the top risk's value, then each risk whose value moved,
    // then the count of changes.
    const Run text = Cli(Args({QStringLiteral("diff"), oldPath, newPath, QStringLiteral("--today"), QStringLiteral("01/06/1999")}));
    QCOMPARE(text.status, 3);
    QCOMPARE(text.out, S("present           Board \\ A: present → eliminated\n"
                         "added             Board \\ C (1 risk)\n"
                         "Top risk value: 100% → 33%\n"
                         "  Board \\ A: 100% → 0%\n"
                         "2 changes\n"));
    // JSON gives the same values under TopValue and Values as numbers, not percent strings.
    const Run json = Cli(Args({QStringLiteral("diff"), oldPath, newPath, QStringLiteral("--json")}));
    const QJsonObject document = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(document.value(QStringLiteral("TopValue")).toObject(),
             QJsonDocument::fromJson(R"j({"Old":100,"New":33})j").object());
    QCOMPARE(document.value(QStringLiteral("Values")).toArray(),
             QJsonDocument::fromJson(R"j([{"Risk":"Board \\ A","Old":100,"New":0}])j").array());
}

void TestCliDiff::resavedIsEqual()
{
    // Another header time and date, another file name, the staff and every risk the same.
    const char* sketch = "staff: Ann, Bob\nT\n A 2 1 m1=Ann nature=Fire_risk\n  A1 1 1 url=http://a\n B 1 0 due=01/01/2000";
    const QString first = Write(QStringLiteral("equal/First.qrv"), S(sketch), QTime(9, 30));
    const QString copy = folder_.filePath(QStringLiteral("equal/Second.qrv"));
    // The save command writes the first file again under another name, with another time and date.
    QCOMPARE(Cli(Args({QStringLiteral("save"), first, QStringLiteral("-o"), copy, QStringLiteral("--time"),
                       QStringLiteral("17:45:00"), QStringLiteral("--today"), QStringLiteral("02/02/2002")}))
                 .status,
             0);
    // The first file is still there to compare against.
    QVERIFY(QFile(first).size() > 0);
    const Run run = Cli(Args({QStringLiteral("diff"), first, copy}));
    // Equal profiles exit 0 and print No changes. The JSON form keeps Changes as an empty array.
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, S("No changes\n"));
    const Run json = Cli(Args({QStringLiteral("diff"), first, copy, QStringLiteral("--json")}));
    QCOMPARE(json.status, 0);
    QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("Changes")).toArray().size(), 0);
}

void TestCliDiff::statuses()
{
    // Usage errors give status 2, and files that cannot be read give 1 with an error line.
    const QString path = Write(QStringLiteral("status/P.qrv"), S("T\n A 1 1"));
    // diff needs two profiles.
    QCOMPARE(Cli(Args({QStringLiteral("diff"), path})).status, 2);
    QCOMPARE(Cli(Args({QStringLiteral("diff"), path, path, QStringLiteral("--today"), QStringLiteral("1/1/99")})).status, 2);
    const Run missing = Cli(Args({QStringLiteral("diff"), path, QStringLiteral("/no/such/file.qrv")}));
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.startsWith(QStringLiteral("quorvane-cli: Error")));
    // merge needs three inputs and -o. Two inputs with -o, or three without it, are usage errors.
    QCOMPARE(Cli(Args({QStringLiteral("merge"), path, path, QStringLiteral("-o"), path})).status, 2);
    QCOMPARE(Cli(Args({QStringLiteral("merge"), path, path, path})).status, 2);
    const QString out = folder_.filePath(QStringLiteral("status/never.qrv"));
    // An unreadable input stops the merge with status 1, and the output file is never created.
    QCOMPARE(Cli(Args({QStringLiteral("merge"), path, path, QStringLiteral("/no/such/file.qrv"), QStringLiteral("-o"), out}))
                 .status,
             1);
    QVERIFY(!QFile::exists(out));
}

// The differences between the merged file, loaded as File > Open does, and the expected tree.
QStringList TestCliDiff::Merged(const QString& path, const QString& expectedSketch)
{
    Profile merged;
    merged.Reset();
    merged.CurrentProfileFile = path;
    const QString error = LoadProfileFile(merged, path, nullptr, LoadEnvironment{});
    // A load error comes back as the only line, so it fails the empty-list comparison and shows in
    // the test output.
    if (!error.isEmpty())
        return {error};
    Profile expected;
    Sketch(expected, expectedSketch);
    QStringList lines;
    // The expected tree is the old side and the merged file the new one, so each line names where
    // the merge's result differs.
    for (const ProfileChange& change : CompareProfiles(expected, merged).changes)
        lines << ChangeKindName(change.kind) + u' ' + change.risk;
    return lines;
}

void TestCliDiff::mergeClean()
{
    // Ours changes only A's weight. Theirs only adds Cy to the staff and the eliminated B1 under
    // B. Nothing overlaps, so the merge is clean.
    const QString base = Write(QStringLiteral("clean/base.qrv"), S("staff: Ann\nT\n A 1 1 m1=Ann\n B 1 1"));
    const QString ours = Write(QStringLiteral("clean/ours.qrv"), S("staff: Ann\nT\n A 4 1 m1=Ann\n B 1 1"));
    const QString theirs = Write(QStringLiteral("clean/theirs.qrv"), S("staff: Ann, Cy\nT\n A 1 1 m1=Ann\n B 1 1\n  B1 1 0"));
    // Written over ours, as git's merge driver asks.
    const Run run = Cli(Args({QStringLiteral("merge"), base, ours, theirs, QStringLiteral("-o"), ours}));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    // The result carries the changes from both sides.
    QCOMPARE(Merged(ours, S("staff: Ann, Cy\nT\n A 4 1 m1=Ann\n B 1 1\n  B1 1 0")), QStringList());
}

void TestCliDiff::mergeConflict()
{
    // Both sides change A's weight to different values. Ours sets B's tolerable level while theirs
    // removes B. Only theirs changes C's weight.
    const QString base = Write(QStringLiteral("conflict/base.qrv"), S("T\n A 1 1\n B 1 1\n C 1 1"));
    const QString ours = Write(QStringLiteral("conflict/ours.qrv"), S("T\n A 4 1\n B 1 1 tol=20\n C 1 1"));
    const QString theirs = Write(QStringLiteral("conflict/theirs.qrv"), S("T\n A 5 1\n C 2 1"));
    const QString out = folder_.filePath(QStringLiteral("conflict/out.qrv"));
    const Run run = Cli(Args({QStringLiteral("merge"), base, ours, theirs, QStringLiteral("-o"), out}));
    // Conflicts give status 1 and one line each on standard error, named after the output file's
    // top risk.
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, S("quorvane-cli: conflict: out \\ A: weight: ours 4, theirs 5\n"
                        "quorvane-cli: conflict: out \\ B: removed: ours changed, theirs removed\n"));
    // Ours where they disagree, theirs' weight of C: a whole profile, no markers.
    QCOMPARE(Merged(out, S("T\n A 4 1\n B 1 1 tol=20\n C 2 1")), QStringList());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds no conflict markers of the kind text merges leave.
    QVERIFY(!file.readAll().contains("<<<<"));
}

QTEST_GUILESS_MAIN(TestCliDiff)
#include "TestCliDiff.moc"
