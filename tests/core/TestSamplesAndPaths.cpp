/*
 * Checks the sample risk profiles shipped with the program and the rules that choose its data,
 * samples and reports folders. Each sample is loaded with a fixed program folder and counted by a
 * recursive census of its risk tree. It is then saved again with its header's own file name and
 * time, compared byte for byte, written to a temporary folder and reloaded. The path tests drive
 * ResolveAppPaths with temporary folders, a writability predicate and XDG_DATA_HOME, then check
 * where SeedSampleProfiles copies the samples and that it never overwrites the user's copies.
 */
#include "app/AppPaths.h"
#include "app/RecentFiles.h"
#include "model/Profile.h"
#include "profile/ProfileLoader.h"
#include "profile/ProfileWriter.h"
#include "report/PropertyFlags.h"
#include "util/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "TestFiles.h"

#include <QtTest>

using namespace qrv;

namespace {

// The resources folder comes from the QRV_RESOURCES definition given at build time; the samples
// lie in its Risk Profiles subfolder.
const QString kResources = QStringLiteral(QRV_RESOURCES);
const QString kSamples = kResources + QStringLiteral("/Risk Profiles");
// A fixed program folder handed to every load and save, so that references under it are written
// with kStartupMarker and expanded back to it on reading.
const QString kAppPath = QStringLiteral("/opt/quorvane/bin");
const QString kStartupMarker = QStringLiteral("[QRV_STARUP_DIRECTORY]");

// Loads path into profile and returns the loader's message, which the tests expect to be empty on
// success. Reset comes first so that a Profile used before starts from nothing. The environment's
// AppPath is kAppPath, so the marker in references expands to the same folder the savers use.
QString Load(Profile& profile, const QString& path)
{
    profile.Reset();
    profile.CurrentProfileFile = path;
    LoadEnvironment environment;
    environment.AppPath = kAppPath;
    return LoadProfileFile(profile, path, nullptr, environment);
}

// What the profile's own file would have held: header line 5 names the file, line 6 its time.
QString SaveText(Profile& profile, const QString& headerPath, const QDateTime& updatedAt)
{
    profile.CurrentProfileFile = headerPath;
    // The time is passed in rather than taken from the clock, so two saves of the same tree give
    // identical text.
    return MakeProfileText(profile, profile.RootRisk(), true, AllPropertyFlags(true), updatedAt, kAppPath);
}

// Tallies over a whole risk tree, filled by Count. The sample test needs each tally above zero, so
// every sample exercises managers, references, leaves below 100, due dates and multi-line notes.
struct Census {
    int risks = 0;
    int managed = 0;
    int references = 0;
    int eliminatedLeaves = 0;
    int dueDates = 0;
    int notHundred = 0;
    int multiLineNotes = 0;
    QStringList managers;
};

// Visits risk and then each subrisk depth first, adding one to risks for each node. Booleans add
// as 0 or 1: a risk with managers in both slots adds two names to managers but only one to
// managed.
void Count(const Risk& risk, Census& census)
{
    ++census.risks;
    for (int index : {1, 2}) {
        if (!risk.Manager(index).isEmpty())
            census.managers.append(risk.Manager(index));
    }
    census.managed += !risk.Manager(1).isEmpty() || !risk.Manager(2).isEmpty();
    census.references += int(risk.References().size());
    census.eliminatedLeaves += !risk.HasSubrisks() && !risk.Is100PerCentRisk();
    census.dueDates += !risk.GetDueDate().isEmpty();
    census.notHundred += risk.CalculateRisk() != 100;
    // Counts once per risk, whether the CRLF line break is in Nature, in the management notes or
    // in both.
    census.multiLineNotes +=
        risk.Nature().contains(QStringLiteral("\r\n")) || risk.RiskManagementNotes().contains(QStringLiteral("\r\n"));
    for (const auto& subrisk : risk.Subrisks())
        Count(*subrisk, census);
}

// Stands in for a folder the user may not write to: root may write to any folder that exists.
bool NeverWritable(const QString&)
{
    return false;
}

} // namespace

class TestSamplesAndPaths : public QObject {
    Q_OBJECT

private slots:
    void samplesAreCompleteAndInTheProgramsOwnForm_data();
    void samplesAreCompleteAndInTheProgramsOwnForm();
    void registerFindsEverySample();
    void referencesBelowTheProgramsFolderKeepTheirMarker_data();
    void referencesBelowTheProgramsFolderKeepTheirMarker();
    void writableAppPathKeepsEverythingBesideTheProgram();
    void unwritableAppPathUsesTheUsersDataFolder();
    void installedSamplesAreFoundBesideTheProgramsData();
    void seedingCopiesOnceAndNeverOverwrites();
    void seedingLeavesTheBuildTreeAlone();
};

void TestSamplesAndPaths::samplesAreCompleteAndInTheProgramsOwnForm_data()
{
    // One row per sample, labelled with its name, so a failure names the sample.
    QTest::addColumn<QString>("name");
    for (const QString& name : SampleProfileNames)
        QTest::newRow(qPrintable(name)) << name;
}

void TestSamplesAndPaths::samplesAreCompleteAndInTheProgramsOwnForm()
{
    QFETCH(QString, name);
    const QString path = kSamples + u'/' + name + QStringLiteral(".qrv");
    const QByteArray bytes = ReadBytes(path);
    // Fails with the path as its message if the bytes read are empty.
    QVERIFY2(!bytes.isEmpty(), qPrintable(path));

    Profile profile;
    QCOMPARE(Load(profile, path), QString());
    // Each sample's root risk carries the same name as its file, and every employee has a title or
    // notes.
    QCOMPARE(profile.RootRisk().Name(), name);
    QVERIFY(!profile.EmployeeList().empty());
    for (const auto& employee : profile.EmployeeList())
        QVERIFY2(!employee->Title.isEmpty() || !employee->Notes.isEmpty(), qPrintable(employee->Name));

    Census census;
    Count(profile.RootRisk(), census);
    // A sample must hold between 15 and 60 risks, the root included.
    QVERIFY2(census.risks >= 15 && census.risks <= 60, qPrintable(QString::number(census.risks)));
    QVERIFY(census.managed > 0);
    QVERIFY(census.references > 0);
    QVERIFY(census.eliminatedLeaves > 0);
    QVERIFY(census.dueDates > 0);
    QVERIFY(census.notHundred > 0);
    QVERIFY(census.multiLineNotes > 0);
    // The root's risk must come out below 100 and its budget above zero.
    QVERIFY(profile.RootRisk().CalculateRisk() < 100);
    QVERIFY(profile.RootRisk().CalculateBudget() > 0);
    // Each manager named on any risk must be an employee of the profile.
    for (const QString& manager : census.managers)
        QVERIFY2(profile.FindEmployeeByName(manager), qPrintable(manager));

    // Saved again at the time of its header, the file comes out byte for byte as it is: the
    // references below the program's folder keep their marker.
    const QStringList lines = DecodeText(bytes).split(QStringLiteral("\r\n"));
    // lines.value returns an empty string past the end, so a short file fails the match instead of
    // reading out of range. Index 4 is the fifth line, holding the quoted file name. Index 5 holds
    // the time first and the date second, which is why captured(2) feeds the date and captured(1)
    // the time.
    static const QRegularExpression header(QStringLiteral("^#  '(.*)'$"));
    static const QRegularExpression updated(QStringLiteral("^#  Last updated at (\\S+) on (\\S+)$"));
    const auto headerMatch = header.match(lines.value(4));
    const auto updatedMatch = updated.match(lines.value(5));
    QVERIFY(headerMatch.hasMatch() && updatedMatch.hasMatch());
    const QDateTime updatedAt(QDate::fromString(updatedMatch.captured(2), QStringLiteral("yyyy/MM/dd")),
                              QTime::fromString(updatedMatch.captured(1), QStringLiteral("HH:mm:ss")));
    // An unreadable date or time gives an invalid QDateTime, which fails here before the
    // comparison.
    QVERIFY(updatedAt.isValid());
    const QString saved = SaveText(profile, headerMatch.captured(1), updatedAt);
    // Splitting and rejoining on CRLF rebuilds the decoded text exactly, so the comparison covers
    // every line, the last one included.
    QCOMPARE(saved, lines.join(QStringLiteral("\r\n")));
    QCOMPARE(EncodeText(saved).size(), saved.size()); // Windows-1252, one byte a character

    // And the saved file loads back to the same tree.
    QTemporaryDir folder;
    // The reload uses the same header name and time, so any difference can only come from the
    // loaded tree.
    const QString copy = folder.filePath(name + QStringLiteral(".qrv"));
    QVERIFY(WriteBytes(copy, EncodeText(saved)));
    Profile reloaded;
    QCOMPARE(Load(reloaded, copy), QString());
    QCOMPARE(SaveText(reloaded, headerMatch.captured(1), updatedAt), saved);
}

void TestSamplesAndPaths::referencesBelowTheProgramsFolderKeepTheirMarker_data()
{
    // isURL picks the ReferenceURL or ReferenceFile key, name is the stored reference, and written
    // is what must follow the key in the file.
    QTest::addColumn<bool>("isURL");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    const QString marker = kStartupMarker;
    // A path below the folder is written as the marker followed by the rest of the path with
    // backslashes.
    QTest::newRow("below the folder") << false << kAppPath + QStringLiteral("/Docs/a b.doc")
                                      << marker + QStringLiteral("\\Docs\\a b.doc");
    // The folder itself becomes the marker alone.
    QTest::newRow("the folder itself") << false << kAppPath << marker;
    // kAppPath followed by 2 shares its first characters but is not below it, so it is written as
    // it stands: the match must end at a folder separator.
    QTest::newRow("a folder that starts alike") << false << kAppPath + QStringLiteral("2/a.doc")
                                                << kAppPath + QStringLiteral("2/a.doc");
    QTest::newRow("elsewhere") << false << QStringLiteral("/home/u/a.doc") << QStringLiteral("/home/u/a.doc");
    // A Windows path is not below kAppPath and is kept as it is.
    QTest::newRow("a Windows path") << false << QStringLiteral("C:\\Docs\\a.doc") << QStringLiteral("C:\\Docs\\a.doc");
    // A backslash would read back as "/": written whole, it reads back the same.
    QTest::newRow("a backslash in a name") << false << kAppPath + QStringLiteral("/a\\b.doc")
                                           << kAppPath + QStringLiteral("/a\\b.doc");
    // A URL never takes the marker, even under kAppPath.
    QTest::newRow("a URL") << true << kAppPath + QStringLiteral("/a.html") << kAppPath + QStringLiteral("/a.html");
}

void TestSamplesAndPaths::referencesBelowTheProgramsFolderKeepTheirMarker()
{
    QFETCH(bool, isURL);
    QFETCH(QString, name);
    QFETCH(QString, written);
    Profile profile;
    profile.RootRisk().References().append(Reference{name, isURL});
    const QString key = isURL ? QStringLiteral("\tReferenceURL=") : QStringLiteral("\tReferenceFile=");
    // Saved with a null time and with kAppPath plus a trailing slash, while Load reads with
    // kAppPath without one, so the marker must map to the same folder either way.
    const QString text =
        MakeProfileText(profile, profile.RootRisk(), true, AllPropertyFlags(true), QDateTime(), kAppPath + u'/');
    // The whole entry is checked, key, text and CRLF, so a marker followed by extra characters
    // would not pass.
    QVERIFY2(text.contains(key + written + QStringLiteral("\r\n")), qPrintable(text));

    // And it reads back as the same reference.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("References.qrv"));
    QVERIFY(WriteBytes(path, EncodeText(text)));
    Profile reloaded;
    QCOMPARE(Load(reloaded, path), QString());
    QCOMPARE(reloaded.RootRisk().References(), profile.RootRisk().References());
}

void TestSamplesAndPaths::registerFindsEverySample()
{
    // The list must hold the samples in the reverse of SampleProfileNames, newest first, which is
    // why expected is built by prepending.
    RecentFiles list;
    RegisterSampleProfiles(list, kResources);
    QStringList expected;
    for (const QString& name : SampleProfileNames)
        expected.prepend(kSamples + u'/' + name + QStringLiteral(".qrv"));
    QCOMPARE(list.Files(), expected);
    // The newest entry, for the last sample name, is shown by its file name alone.
    QCOMPARE(list.DisplayText(expected.first()), QStringLiteral("Client Server System.qrv"));
}

void TestSamplesAndPaths::writableAppPathKeepsEverythingBesideTheProgram()
{
    QTemporaryDir folder;
    // A temporary folder can be written, so DataPath is the program folder itself, and the log,
    // samples and profiles all sit beside it. The samples folder doubles as the user's profiles
    // folder.
    const AppPaths paths = ResolveAppPaths(folder.path());
    QCOMPARE(paths.DataPath, folder.path());
    QCOMPARE(paths.LogFilePath(), folder.path() + QStringLiteral("/quorvane.log"));
    QCOMPARE(paths.SamplesFolder, folder.path() + QStringLiteral("/Risk Profiles"));
    QCOMPARE(paths.SamplesFolder, paths.ProfilesFolder());
}

void TestSamplesAndPaths::unwritableAppPathUsesTheUsersDataFolder()
{
    QTemporaryDir dataHome;
    // Redirects the user's data folder to a temporary one, so no real folder is touched.
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // A folder that does not exist cannot be written, whoever runs the test.
    const QString missing = dataHome.filePath(QStringLiteral("no such folder/bin"));
    AppPaths paths = ResolveAppPaths(missing);
    // AppPath keeps the folder given, even when that folder cannot hold the data.
    QCOMPARE(paths.AppPath, missing);
    QCOMPARE(paths.DataPath, dataHome.path() + QStringLiteral("/quorvane"));
    QCOMPARE(paths.ReportsFolder(), dataHome.path() + QStringLiteral("/quorvane/Reports"));

    QTemporaryDir program;
    // This folder exists, so only the predicate makes it unwritable, and DataPath still moves to
    // the data folder.
    paths = ResolveAppPaths(program.path(), NeverWritable);
    QCOMPARE(paths.DataPath, dataHome.path() + QStringLiteral("/quorvane"));

    // Without XDG_DATA_HOME, the data folder falls back to .local/share under the home folder.
    qunsetenv("XDG_DATA_HOME");
    paths = ResolveAppPaths(program.path(), NeverWritable);
    QCOMPARE(paths.DataPath, QDir::homePath() + QStringLiteral("/.local/share/quorvane"));
}

void TestSamplesAndPaths::installedSamplesAreFoundBesideTheProgramsData()
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString shared = prefix.filePath(QStringLiteral("share/quorvane/Risk Profiles"));
    QVERIFY(QDir().mkpath(bin));
    // With no share folder under the prefix, the samples are looked for beside the program.
    QCOMPARE(ResolveAppPaths(bin).SamplesFolder, bin + QStringLiteral("/Risk Profiles"));
    QVERIFY(QDir().mkpath(shared));
    // Once the Risk Profiles folder exists under the prefix's share folder, it is chosen; a
    // trailing slash on the program folder gives the same result.
    QCOMPARE(ResolveAppPaths(bin).SamplesFolder, shared);
    QCOMPARE(ResolveAppPaths(bin + QStringLiteral("/")).SamplesFolder, shared);
    // Installed, the program keeps its files in the user's data folder even where it could
    // write beside itself (root and /usr/bin): nothing may be left there after a removal.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // ResolveAppPaths reads XDG_DATA_HOME when it is called, so the variable is unset right
    // afterwards and the paths already resolved are checked.
    const AppPaths paths = ResolveAppPaths(bin, [](const QString&) { return true; });
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(paths.DataPath, dataHome.path() + QStringLiteral("/quorvane"));
}

void TestSamplesAndPaths::seedingCopiesOnceAndNeverOverwrites()
{
    QTemporaryDir prefix;
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QString shared = prefix.filePath(QStringLiteral("share/quorvane/Risk Profiles"));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(shared));
    for (const QString& name : SampleProfileNames) {
        const QString file = u'/' + name + QStringLiteral(".qrv");
        QVERIFY(QFile::copy(kSamples + file, shared + file));
        // The installed copies are made read-only, so the test can see that the user's copies get
        // write permission.
        QFile::setPermissions(shared + file, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    }
    // NeverWritable sends the data to the temporary XDG data folder, while the samples still come
    // from the share folder.
    const AppPaths paths = ResolveAppPaths(bin, NeverWritable);
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(paths.SamplesFolder, shared);

    // The first seeding copies every sample, returns how many it copied and makes the Reports
    // folder too.
    QCOMPARE(SeedSampleProfiles(paths), int(SampleProfileNames.size()));
    QVERIFY(QFileInfo(paths.ReportsFolder()).isDir());
    const QString corporate = paths.ProfilesFolder() + QStringLiteral("/Corporate.qrv");
    QCOMPARE(ReadBytes(corporate), ReadBytes(kSamples + QStringLiteral("/Corporate.qrv")));
    // The installed sample is read-only; the user's copy must not be (checked on the mode, which
    // binds root too, not on what this user may do).
    QVERIFY(QFile::permissions(corporate).testFlag(QFileDevice::WriteOwner));

    // The user's changes and deletions survive the next start.
    QVERIFY(WriteBytes(corporate, "changed by the user"));
    QVERIFY(QFile::remove(paths.ProfilesFolder() + QStringLiteral("/Suppliers.qrv")));
    // A second seeding copies nothing: the changed file keeps its text, and the deleted one is not
    // brought back.
    QCOMPARE(SeedSampleProfiles(paths), 0);
    QCOMPARE(ReadBytes(corporate), QByteArray("changed by the user"));
    QVERIFY(!QFileInfo::exists(paths.ProfilesFolder() + QStringLiteral("/Suppliers.qrv")));
    RecentFiles list;
    RegisterSampleProfiles(list, paths.DataPath);
    // Only the samples left in the user's profiles folder are registered, one fewer than shipped.
    QCOMPARE(list.Files().size(), SampleProfileNames.size() - 1);
}

void TestSamplesAndPaths::seedingLeavesTheBuildTreeAlone()
{
    QTemporaryDir bin;
    // No share folder lies beside this temporary program folder, so the samples are looked for
    // beside the program.
    const AppPaths paths = ResolveAppPaths(bin.path());
    // Here ProfilesFolder is the samples folder beside the program, which does not exist. Seeding
    // returns 0 and must create neither it nor the reports folder.
    QCOMPARE(SeedSampleProfiles(paths), 0);
    QVERIFY(!QFileInfo::exists(paths.ProfilesFolder()));
    QVERIFY(!QFileInfo::exists(paths.ReportsFolder()));
}

QTEST_GUILESS_MAIN(TestSamplesAndPaths)
#include "TestSamplesAndPaths.moc"
