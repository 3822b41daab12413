/*
 * Tests the settings layer and the parts around it: IniFile parsing and writing, the rules
 * LoadSettings applies to each key, the key order of SaveSettings, the settings file on disk, the
 * recent files list, the activity log, password hashing and WipeSecret. Files live in
 * QTemporaryDir folders, and environment variables are set only for single checks. Failing writes
 * are produced with a FileSizeLimit held in a scope, with device nodes from MakeFullDevice or
 * /dev/full, and with folders or links at the target name. Each such test then checks that the old
 * file, or the log's earlier text, is unchanged and that no extra file is left.
 */
#include "app/ActivityLog.h"
#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/PasswordHash.h"
#include "app/RecentFiles.h"

#include "FaultyTargets.h"
#include "FileSizeLimit.h"

#include <optional>

#include <QtTest>

using namespace qrv;

namespace {

// Reads a whole file as UTF-8. The open is not checked, so a missing file or folder reads as an
// empty string.
QString ReadAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The file's mode as chmod shows it (Qt adds the "user" bits of the one who asks).
constexpr QFileDevice::Permissions kModeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Makes any missing parent folders and an empty file at path; an existing file is cut to nothing.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void iniReadsIgnoringCaseAndKeepsOtherLines();
    void iniValueIsCutAt1023Characters();
    void missingSettingsFileKeepsEveryDefault();
    void oversizedSettingsFileIsNotRead_data();
    void oversizedSettingsFileIsNotRead();
    void loadRules_data();
    void loadRules();
    void trainingModeSetsStartupTraining();
    void saveWritesEveryKeyInOrderAndEmptyRecentSlots();
    void saveKeepsMasterPasswordAndRoundTrips();
    void settingsPathFollowsXdgConfigHome();
    void recentFilesCompareExactly();
    void recentFilesDisplayText();
    void settingsFileIsTheOwnersAlone();
    void lineBreaksNeverReachTheSettingsFile();
    void byteOrderMarkIsSkipped();
    void settingsWriteOnAFullDiskKeepsTheOldFile_data();
    void settingsWriteOnAFullDiskKeepsTheOldFile();
    void samplesThenSettingsGiveSavedOrderFirst();
    void noSamplesAndEmptySettingsGiveEmptyList();
    void logFramesSessions();
    void logThatCannotOpenWarnsAndStaysSilent_data();
    void logThatCannotOpenWarnsAndStaysSilent();
    void logThatFillsUpKeepsWhatItHolds();
    void logNeverFollowsALink_data();
    void logNeverFollowsALink();
    void passwordHashIsOneWayAndIgnoresCase();
    void wipingASecretZeroesItsBuffer();
};

void TestSettings::iniReadsIgnoringCaseAndKeepsOtherLines()
{
    // Section and key names match in any case, and spaces around a key and its value are dropped,
    // so " autosave = 7 " under [settings] reads as 7 for Settings/Autosave.
    IniFile ini = IniFile::FromText(QStringLiteral("; comment\n[Other]\nAutosave=99\n\n[settings]\n autosave = 7 \n"));
    QCOMPARE(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Autosave")), QStringLiteral("7"));
    QCOMPARE(ini.ReadString(QStringLiteral("Other"), QStringLiteral("AUTOSAVE")), QStringLiteral("99"));
    QVERIFY(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Missing")).isEmpty());

    // Writing a key that exists replaces its line in place, using the caller's spelling, while the
    // section header keeps its own. A new key goes after the last key of its section, and a new
    // section goes at the end. Comments and the blank line stay.
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("Autosave"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("WebBrowser"), QStringLiteral("/usr/bin/firefox"));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("v"));
    QCOMPARE(ini.ToText(), QStringLiteral("; comment\n[Other]\nAutosave=99\n\n[settings]\nAutosave=3\n"
                                          "WebBrowser=/usr/bin/firefox\n[New]\nKey=v\n"));
}

void TestSettings::iniValueIsCutAt1023Characters()
{
    IniFile ini;
    // A value of 2000 characters reads back as its first 1023.
    ini.WriteString(QStringLiteral("Settings"), QStringLiteral("WebBrowser"), QString(2000, u'x'));
    QCOMPARE(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("WebBrowser")).size(), 1023);
}

void TestSettings::missingSettingsFileKeepsEveryDefault()
{
    QTemporaryDir folder;
    AppSettings settings;
    // Neither the file nor its folder exists, so loading leaves every field as a default
    // AppSettings has it.
    LoadSettingsFile(settings, folder.filePath(QStringLiteral("none/quorvane.ini")));
    const AppSettings defaults;
    QCOMPARE(settings.ConfirmOnExit, true);
    QCOMPARE(settings.AutoSelect, false);
    QCOMPARE(settings.AutosaveMinutes, 5);
    QCOMPARE(settings.WebBrowserPath, defaults.WebBrowserPath);
    QCOMPARE(settings.CurrencySymbol, QStringLiteral("£"));
    QVERIFY(settings.EncryptedPassword.isEmpty());
    QVERIFY(settings.RecentFilesList.Files().isEmpty());
}

void TestSettings::oversizedSettingsFileIsNotRead_data()
{
    QTest::addColumn<qint64>("padding"); // bytes of comment after the settings
    QTest::addColumn<bool>("read");
    // This is the byte count of everything but the padding: the 23 bytes of the prefix plus the
    // closing newline, 24 in all. Padding of MaximumIniFileSize minus 24 gives a file of exactly
    // MaximumIniFileSize bytes, which is still read; one byte more is not.
    const qint64 settings = qint64(QByteArray("[Settings]\nAutosave=9\n;").size() + 1);
    QTest::newRow("exactly 1 MB") << MaximumIniFileSize - settings << true;
    QTest::newRow("one byte more") << MaximumIniFileSize - settings + 1 << false;
    QTest::newRow("3 MB") << 3 * MaximumIniFileSize << false;
}

void TestSettings::oversizedSettingsFileIsNotRead()
{
    QFETCH(qint64, padding);
    QFETCH(bool, read);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quorvane.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\nAutosave=9\n;" + QByteArray(padding, 'x') + "\n");
    file.close();
    // Confirms that each row builds a file on the intended side of the limit.
    QCOMPARE(QFileInfo(path).size() > MaximumIniFileSize, !read);
    AppSettings settings;
    const QString warning = LoadSettingsFile(settings, path);
    // A file that is not read leaves AutosaveMinutes at its default of 5 and returns a warning
    // naming the path.
    QCOMPARE(settings.AutosaveMinutes, read ? 9 : 5);
    QCOMPARE(warning, read ? QString()
                           : QStringLiteral("Warning: The settings file '") + path +
                                 QStringLiteral("' is larger than 1 MB and was not read. The default settings are used"));
}

void TestSettings::loadRules_data()
{
    // key and value form the single line written; field names the setting inspected, and expected
    // is its value as text.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Only the word true, in any capitals, gives true. Any other word gives false, and an empty
    // value keeps the default.
    QTest::newRow("yes is not true") << "ConfirmOnExit" << "yes" << "ConfirmOnExit" << "false";
    QTest::newRow("true in any capitals") << "AutoSelect" << "tRuE" << "AutoSelect" << "true";
    QTest::newRow("empty value keeps default") << "ConfirmOnDeleteRisk" << "" << "ConfirmOnDeleteRisk" << "true";
    // For Autosave, negative or non-numeric values give 0, halves round to even (2.5 to 2, 3.5 to
    // 4), and values above the 16-bit limit stop at 32767.
    QTest::newRow("autosave negative is off") << "Autosave" << "-3" << "Autosave" << "0";
    QTest::newRow("autosave half to even down") << "Autosave" << "2.5" << "Autosave" << "2";
    QTest::newRow("autosave half to even up") << "Autosave" << "3.5" << "Autosave" << "4";
    QTest::newRow("autosave not a number") << "Autosave" << "abc" << "Autosave" << "0";
    QTest::newRow("autosave beyond 16 bits") << "Autosave" << "100000" << "Autosave" << "32767";
    // A CurrencyIndex outside the valid range, 0 or 9, falls back to 1 with the pound sign; 6.5
    // rounds to 6.
    QTest::newRow("currency out of range") << "CurrencyIndex" << "9" << "Currency" << "1 £";
    QTest::newRow("currency third") << "CurrencyIndex" << "3" << "Currency" << "3 USD";
    QTest::newRow("currency rounded") << "CurrencyIndex" << "6.5" << "Currency" << "6 Fr";
    QTest::newRow("currency zero") << "CurrencyIndex" << "0" << "Currency" << "1 £";
    QTest::newRow("browser") << "WebBrowser" << "/opt/browser" << "WebBrowser" << "/opt/browser";
    QTest::newRow("view subrisks off") << "ViewSubrisks" << "False" << "ViewSubrisks" << "false";
    QTest::newRow("employee deletion unconfirmed")
        << "ConfirmOnDeleteEmployee" << "False" << "ConfirmOnDeleteEmployee" << "false";
    QTest::newRow("no overview") << "ShowOverview" << "False" << "ShowOverview" << "false";
    QTest::newRow("undo levels") << "UndoLevels" << "250" << "UndoLevels" << "250";
    // For UndoLevels, 0 or a non-number keeps the default of 1000, and values above 30000 stop
    // there.
    QTest::newRow("undo levels zero keeps default") << "UndoLevels" << "0" << "UndoLevels" << "1000";
    QTest::newRow("undo levels not a number") << "UndoLevels" << "many" << "UndoLevels" << "1000";
    QTest::newRow("undo levels beyond the limit") << "UndoLevels" << "99999" << "UndoLevels" << "30000";
}

void TestSettings::loadRules()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    AppSettings settings;
    // Each row loads a [Settings] section holding its one key, so all other settings keep their
    // defaults.
    LoadSettings(settings, IniFile::FromText(QStringLiteral("[Settings]\n") + key + u'=' + value + u'\n'));
    // Booleans are compared as the words true and false, and currency as its index and symbol,
    // such as 3 USD. A field with no branch below leaves actual empty.
    auto text = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QString actual;
    if (field == u"ConfirmOnExit")
        actual = text(settings.ConfirmOnExit);
    else if (field == u"AutoSelect")
        actual = text(settings.AutoSelect);
    else if (field == u"ConfirmOnDeleteRisk")
        actual = text(settings.ConfirmOnDeleteRisk);
    else if (field == u"Autosave")
        actual = QString::number(settings.AutosaveMinutes);
    else if (field == u"Currency")
        actual = QString::number(settings.CurrencyIndex) + u' ' + settings.CurrencySymbol;
    else if (field == u"WebBrowser")
        actual = settings.WebBrowserPath;
    else if (field == u"ViewSubrisks")
        actual = text(settings.ViewSubrisks);
    else if (field == u"ConfirmOnDeleteEmployee")
        actual = text(settings.ConfirmOnDeleteEmployee);
    else if (field == u"ShowOverview")
        actual = text(settings.ShowOverview);
    else if (field == u"UndoLevels")
        actual = QString::number(settings.UndoLevels);
    QCOMPARE(actual, expected);
}

void TestSettings::trainingModeSetsStartupTraining()
{
    AppSettings settings;
    // Turning training mode off also clears TrainingAtStartup.
    LoadSettings(settings, IniFile::FromText(QStringLiteral("[Settings]\nTrainingMode=False\n")));
    QCOMPARE(settings.TrainingMode, false);
    QCOMPARE(settings.TrainingAtStartup, false);
}

void TestSettings::saveWritesEveryKeyInOrderAndEmptyRecentSlots()
{
    AppSettings settings;
    // AddFile puts each file at the front, so adding p4 down to p1 leaves p1 first.
    for (int i = 4; i >= 1; --i)
        settings.RecentFilesList.AddFile(QStringLiteral("/data/p%1.qrv").arg(i));
    settings.EncryptedPassword = QStringLiteral("$argon2id$stored");
    IniFile ini;
    SaveSettings(settings, ini);
    // Every key is written in this fixed order, the nine RecentFile slots included, with empty
    // slots given no value. The password is written as stored.
    QCOMPARE(ini.ToText(), QStringLiteral("[Settings]\n"
                                          "ConfirmOnExit=True\n"
                                          "ConfirmOnDeleteRisk=True\n"
                                          "ConfirmOnDeleteEmployee=True\n"
                                          "AutoSelect=False\n"
                                          "Autosave=5\n"
                                          "UndoLevels=1000\n"
                                          "WebBrowser=/usr/bin/xdg-open\n"
                                          "TrainingMode=True\n"
                                          "EncryptedPassword=$argon2id$stored\n"
                                          "ShowOverview=True\n"
                                          "ViewSubrisks=True\n"
                                          "CurrencyIndex=1\n"
                                          "RecentFile1=/data/p1.qrv\n"
                                          "RecentFile2=/data/p2.qrv\n"
                                          "RecentFile3=/data/p3.qrv\n"
                                          "RecentFile4=/data/p4.qrv\n"
                                          "RecentFile5=\n"
                                          "RecentFile6=\n"
                                          "RecentFile7=\n"
                                          "RecentFile8=\n"
                                          "RecentFile9=\n"));
}

void TestSettings::saveKeepsMasterPasswordAndRoundTrips()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config/quorvane.ini"));
    Touch(path);
    // The MasterPassword line is written straight into the file before the full save.
    QVERIFY(WriteIniString(path, SettingsSection, QStringLiteral("MasterPassword"), QStringLiteral("$argon2id$m")));

    AppSettings settings;
    settings.AutoSelect = true;
    settings.AutosaveMinutes = 0;
    // Index 7 loads back as the symbol Euro.
    settings.SetCurrencyIndex(7);
    for (int i = 12; i >= 1; --i)
        settings.RecentFilesList.AddFile(QStringLiteral("/data/p%1.qrv").arg(i));
    // SaveSettingsFile rewrites the settings, yet the MasterPassword line already in the file
    // survives and loads back.
    QVERIFY(SaveSettingsFile(settings, path));

    AppSettings loaded;
    LoadSettingsFile(loaded, path);
    QCOMPARE(loaded.AutoSelect, true);
    QCOMPARE(loaded.AutosaveMinutes, 0);
    QCOMPARE(loaded.CurrencySymbol, QStringLiteral("Euro"));
    QCOMPARE(loaded.MasterPassword, QStringLiteral("$argon2id$m"));
    QCOMPARE(loaded.RecentFilesList.Files().size(), 9); // only nine are kept
    // GetFile counts from 1, newest first. Twelve files added from p12 down to p1 leave p1 to p9.
    QCOMPARE(loaded.RecentFilesList.GetFile(1), QStringLiteral("/data/p1.qrv"));
    QCOMPARE(loaded.RecentFilesList.GetFile(9), QStringLiteral("/data/p9.qrv"));
}

void TestSettings::settingsPathFollowsXdgConfigHome()
{
    // The old value is saved and put back afterwards. An unset or empty old value is left unset.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/qrv-config");
    QCOMPARE(SettingsFilePath(), QStringLiteral("/tmp/qrv-config/quorvane.ini"));
    qunsetenv("XDG_CONFIG_HOME");
    // Without XDG_CONFIG_HOME, the file lies in .config under the home folder.
    QCOMPARE(SettingsFilePath(), QDir::homePath() + QStringLiteral("/.config/quorvane.ini"));
    if (!old.isEmpty())
        qputenv("XDG_CONFIG_HOME", old);
}

void TestSettings::recentFilesCompareExactly()
{
    RecentFiles list;
    // AddFile puts each new file at the front. Adding a path already listed moves it to the front
    // instead of listing it twice.
    list.AddFile(QStringLiteral("/a/One.qrv"));
    list.AddFile(QStringLiteral("/a/Two.qrv"));
    list.AddFile(QStringLiteral("/a/Three.qrv"));
    list.AddFile(QStringLiteral("/a/x/../One.qrv")); // the same file, promoted
    list.AddFile(QStringLiteral("/A/ONE.QRV"));      // another file on Linux
    // The order after the five adds is the path differing in case, then the promoted One, then
    // Three and Two.
    QCOMPARE(list.Files(), (QStringList{QStringLiteral("/A/ONE.QRV"), QStringLiteral("/a/One.qrv"),
                                        QStringLiteral("/a/Three.qrv"), QStringLiteral("/a/Two.qrv")}));
    // FindFile gives a 1-based position, matching after the same path clean-up (a doubled slash
    // here) but never ignoring case; 0 means not listed.
    QCOMPARE(list.FindFile(QStringLiteral("/a/Two.qrv")), 4);
    QCOMPARE(list.FindFile(QStringLiteral("/a//Two.qrv")), 4);
    QCOMPARE(list.FindFile(QStringLiteral("/a/two.QRV")), 0);
    // GetFile past the last entry gives an empty string, and FilesToUse counts the four entries.
    QVERIFY(list.GetFile(5).isEmpty());
    QCOMPARE(list.FilesToUse(), 4);
    // A path with a line break would plant lines in the settings file: it is not listed.
    list.AddFile(QStringLiteral("/a/b\nMasterPassword=x.qrv"));
    list.AddFile(QStringLiteral("/a/b\rc.qrv"));
    QCOMPARE(list.FilesToUse(), 4);
}

void TestSettings::recentFilesDisplayText()
{
    RecentFiles list;
    // Paths under the Risk Profiles folder of the startup directory are shown by their file name
    // alone. The match is case-sensitive, and a file right in the startup directory, or anywhere
    // else, is shown in full.
    list.SetStartupDirectory(QStringLiteral("/opt/Quorvane"));
    QCOMPARE(list.DisplayText(QStringLiteral("/opt/Quorvane/Risk Profiles/Corporate.qrv")),
             QStringLiteral("Corporate.qrv"));
    QCOMPARE(list.DisplayText(QStringLiteral("/opt/quorvane/risk profiles/Corporate.qrv")),
             QStringLiteral("/opt/quorvane/risk profiles/Corporate.qrv"));
    QCOMPARE(list.DisplayText(QStringLiteral("/home/jo/Corporate.qrv")), QStringLiteral("/home/jo/Corporate.qrv"));
    QCOMPARE(list.DisplayText(QStringLiteral("/opt/Quorvane/Corporate.qrv")),
             QStringLiteral("/opt/Quorvane/Corporate.qrv"));
}

void TestSettings::settingsFileIsTheOwnersAlone()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quorvane.ini"));
    // A new settings file gets mode 0600.
    QVERIFY(WriteIniString(path, QStringLiteral("Settings"), QStringLiteral("Autosave"), QStringLiteral("3")));
    QCOMPARE(QFile::permissions(path) & kModeBits, QFile::ReadOwner | QFile::WriteOwner);
    // Even after the mode is widened to let others read, the next write brings back 0600, so the
    // mode is set on every write, not only on creation.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(WriteIniString(path, QStringLiteral("Settings"), QStringLiteral("Autosave"), QStringLiteral("4")));
    QCOMPARE(QFile::permissions(path) & kModeBits, QFile::ReadOwner | QFile::WriteOwner);
}

void TestSettings::lineBreaksNeverReachTheSettingsFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quorvane.ini"));
    QVERIFY(WriteIniString(path, QStringLiteral("Settings"), QStringLiteral("WebBrowser"), QStringLiteral("/usr/bin/b")));
    const QString before = ReadAll(path);
    // A value holding LF or CR is refused with false, and the file keeps exactly its earlier text.
    QVERIFY(!WriteIniString(path, QStringLiteral("Settings"), QStringLiteral("WebBrowser"),
                            QStringLiteral("/x\nMasterPassword=$argon2id$forged")));
    QVERIFY(!WriteIniString(path, QStringLiteral("Settings"), QStringLiteral("WebBrowser"), QStringLiteral("/x\ry")));
    QCOMPARE(ReadAll(path), before);

    // The whole settings, with a recent file whose path holds a line break.
    AppSettings settings;
    settings.RecentFilesList.AddFile(QStringLiteral("/p/ok.qrv"));
    settings.RecentFilesList.AddFile(QStringLiteral("/p/bad\nMasterPassword=x.qrv"));
    // The whole save still succeeds. The recent file with a line break is not listed, so the good
    // path takes slot 1 and no MasterPassword line appears.
    QVERIFY(SaveSettingsFile(settings, path));
    const QString text = ReadAll(path);
    QVERIFY(!text.contains(QStringLiteral("MasterPassword")));
    QVERIFY(text.contains(QStringLiteral("RecentFile1=/p/ok.qrv\n")));
}

void TestSettings::byteOrderMarkIsSkipped()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quorvane.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A UTF-8 byte order mark before the first header, and CRLF line ends, still let Autosave read
    // as 9.
    file.write("\xEF\xBB\xBF[Settings]\r\nAutosave=9\r\n");
    file.close();
    AppSettings settings;
    LoadSettingsFile(settings, path);
    QCOMPARE(settings.AutosaveMinutes, 9);
}

void TestSettings::settingsWriteOnAFullDiskKeepsTheOldFile_data()
{
    // Relative to a folder holding the old "quorvane.ini", the folder "folder.ini", the plain file
    // "plain" and, where device nodes can be made, "full-link.ini" linking to a device that takes
    // no byte.
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("limit"); // no file may grow beyond that many bytes; -1: no limit
    // saved is what SaveSettingsFile must return.
    QTest::addColumn<bool>("saved");
    // Limits of 16 and 0 bytes cut short the write to the existing file's own name, and the old
    // text must survive that.
    QTest::newRow("disk full after 16 bytes") << QStringLiteral("quorvane.ini") << 16 << false;
    QTest::newRow("no byte fits") << QStringLiteral("quorvane.ini") << 0 << false;
    QTest::newRow("target is a folder") << QStringLiteral("folder.ini") << -1 << false;
    // "plain" is a file, so no folder can be made under it.
    QTest::newRow("folder cannot be made") << QStringLiteral("plain/config/quorvane.ini") << -1 << false;
    QTest::newRow("link to a full device") << QStringLiteral("full-link.ini") << -1 << false;
    // The first run: the settings folder is made.
    QTest::newRow("missing folder is made") << QStringLiteral("new/config/quorvane.ini") << -1 << true;
}

void TestSettings::settingsWriteOnAFullDiskKeepsTheOldFile()
{
    QFETCH(QString, target);
    QFETCH(int, limit);
    QFETCH(bool, saved);
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("quorvane.ini"));
    AppSettings settings;
    // A default save makes the old file, whose text every row must leave unchanged.
    QVERIFY(SaveSettingsFile(settings, old));
    const QString before = ReadAll(old);
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.ini")));
    Touch(folder.filePath(QStringLiteral("plain")));
    // entries lists what the folder must hold after the save, and nothing more; rows that need the
    // device are skipped where the node cannot be made.
    QStringList entries{QStringLiteral("folder.ini"), QStringLiteral("plain"), QStringLiteral("quorvane.ini")};
    if (MakeFullDevice(folder.filePath(QStringLiteral("full")))) {
        QVERIFY(QFile::link(QStringLiteral("full"), folder.filePath(QStringLiteral("full-link.ini"))));
        entries << QStringLiteral("full") << QStringLiteral("full-link.ini");
    } else if (target.startsWith(u"full")) {
        QSKIP("this user may not make device nodes");
    }
    // A successful save adds only the first folder of the target, here new.
    if (saved)
        entries << target.section(u'/', 0, 0);
    entries.sort();

    // 17 differs from the default of 5, so the saved file shows that this save happened.
    settings.AutosaveMinutes = 17;
    const QString path = folder.filePath(target);
    {
        // The limit lives only in this scope, so the checks below read and list files without it.
        std::optional<FileSizeLimit> sizeLimit;
        if (limit >= 0) {
            sizeLimit.emplace(rlim_t(limit));
            QVERIFY(sizeLimit->Active());
        }
        QCOMPARE(SaveSettingsFile(settings, path), saved);
    }
    QCOMPARE(ReadAll(old), before);
    if (saved)
        QVERIFY(ReadAll(path).contains(QStringLiteral("Autosave=17\n")));
    // Writing through full-link.ini must not leave a regular file in place of the device. Where no
    // device was made, full does not exist, and the check holds as well.
    QVERIFY(!QFileInfo(folder.filePath(QStringLiteral("full"))).isFile());
    // No temporary file is left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             entries);
}

void TestSettings::samplesThenSettingsGiveSavedOrderFirst()
{
    QTemporaryDir folder;
    const QString samples = folder.path() + QStringLiteral("/Risk Profiles/");
    // Empty files are made under Risk Profiles; the test checks only their paths.
    for (const QString& name : {QStringLiteral("QRV Test Script"), QStringLiteral("Suppliers"), QStringLiteral("Corporate")})
        Touch(samples + name + QStringLiteral(".qrv"));

    AppSettings settings;
    RegisterSampleProfiles(settings.RecentFilesList, folder.path());
    // The registered samples come out as Corporate, Suppliers, QRV Test Script, not in the order
    // the files were made.
    QCOMPARE(settings.RecentFilesList.Files(),
             (QStringList{samples + QStringLiteral("Corporate.qrv"), samples + QStringLiteral("Suppliers.qrv"),
                          samples + QStringLiteral("QRV Test Script.qrv")}));

    const QString ini = QStringLiteral("[Settings]\nRecentFile1=/home/jo/Mine.qrv\nRecentFile2=") + samples +
                        QStringLiteral("Suppliers.qrv\n");
    // Loading the settings puts the saved entries first, in their saved order. Suppliers, already
    // registered, is not listed twice, and the other samples follow in their earlier order.
    LoadSettings(settings, IniFile::FromText(ini));
    QCOMPARE(settings.RecentFilesList.Files(),
             (QStringList{QStringLiteral("/home/jo/Mine.qrv"), samples + QStringLiteral("Suppliers.qrv"),
                          samples + QStringLiteral("Corporate.qrv"), samples + QStringLiteral("QRV Test Script.qrv")}));
    // Registering with this folder makes sample paths show by their file name alone.
    QCOMPARE(settings.RecentFilesList.DisplayText(samples + QStringLiteral("Corporate.qrv")),
             QStringLiteral("Corporate.qrv"));
}

void TestSettings::noSamplesAndEmptySettingsGiveEmptyList()
{
    QTemporaryDir folder;
    AppSettings settings;
    // With no sample files and an empty IniFile, the list stays empty.
    RegisterSampleProfiles(settings.RecentFilesList, folder.path());
    LoadSettings(settings, IniFile());
    QVERIFY(settings.RecentFilesList.Files().isEmpty());
}

void TestSettings::logFramesSessions()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quorvane.log"));
    // Two sessions use the same path: the second appends to the file and keeps the first.
    for (int session = 0; session < 2; ++session) {
        ActivityLog log;
        // OpenLog returns an empty string on success and writes Session started itself.
        QVERIFY(log.OpenLog(path).isEmpty());
        log.LogActivity(QStringLiteral("Employee 'Jane Doe' created"));
        log.LogActivity(QStringLiteral("Session finished"));
        // An empty activity gives a blank CRLF line.
        log.LogActivity(QString());
    }
    QCOMPARE(ReadAll(path), QStringLiteral("Session started\r\nEmployee 'Jane Doe' created\r\nSession finished\r\n\r\n"
                                           "Session started\r\nEmployee 'Jane Doe' created\r\nSession finished\r\n\r\n"));
    // Made for the owner alone.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFileDevice::Permissions());

    // A name cannot forge a line or reach a terminal's controls.
    ActivityLog log;
    QVERIFY(log.OpenLog(path).isEmpty());
    // Each control character becomes one space: CR and LF give the two spaces after A, LF and ESC
    // those before ]0;x, and BEL and the tab those before B.
    log.LogActivity(QStringLiteral("Risk 'A\r\nSession finished\n\x1b]0;x\x07\tB' created"));
    // C1 controls (CSI, OSC), DEL and the bidirectional controls as well.
    log.LogActivity(QStringLiteral("Risk 'C\u009b2J\u009d0;x\u009c\u007fD\u202e\u2066E\u2069\u202a' created"));
    // The log is closed before it is read, so all its lines are on disk.
    log.Close();
    // In the second line, each C1 control, DEL and direction control likewise becomes one space,
    // giving two spaces before D, before E and at the end.
    QVERIFY(ReadAll(path).endsWith(QStringLiteral("Session started\r\nRisk 'A  Session finished  ]0;x  B' created\r\n"
                                                  "Risk 'C 2J 0;x  D  E  ' created\r\n")));
}

void TestSettings::logThatCannotOpenWarnsAndStaysSilent_data()
{
    // Relative to a fresh folder holding the folder "folder.log" and "full.log", a link to the
    // system's full device (appending never replaces what it writes to).
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("limit"); // no file may grow beyond that many bytes; -1: no limit
    // A missing folder is not created, and a folder or the full device at the name cannot take the
    // log.
    QTest::newRow("missing folder") << QStringLiteral("missing/quorvane.log") << -1;
    QTest::newRow("target is a folder") << QStringLiteral("folder.log") << -1;
    QTest::newRow("full device") << QStringLiteral("full.log") << -1;
    // With only 8 bytes allowed, the first line, Session started with CRLF, 17 bytes, cannot be
    // written.
    QTest::newRow("not even the first line fits") << QStringLiteral("quorvane.log") << 8;
}

void TestSettings::logThatCannotOpenWarnsAndStaysSilent()
{
    QFETCH(QString, target);
    QFETCH(int, limit);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.log")));
    // Only the full.log row needs /dev/full. The link is made in every row and dangles where the
    // device is missing.
    if (!QFileInfo(QStringLiteral("/dev/full")).exists() && target == u"full.log")
        QSKIP("no full device here");
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), folder.filePath(QStringLiteral("full.log"))));
    const QString path = folder.filePath(target);
    ActivityLog log;
    QString warning;
    {
        std::optional<FileSizeLimit> sizeLimit;
        if (limit >= 0) {
            sizeLimit.emplace(rlim_t(limit));
            QVERIFY(sizeLimit->Active());
        }
        // OpenLog returns the warning and leaves the log closed, and LogActivity on a closed log
        // does nothing.
        warning = log.OpenLog(path);
        QVERIFY(!log.IsOpen());
        log.LogActivity(QStringLiteral("nothing happens"));
    }
    QCOMPARE(warning, QStringLiteral("Warning: The logfile '") + path +
                          QStringLiteral("' could not be opened. Operations in this session will not be logged"));
    // After the limit is lifted, the log stays closed: a later activity does not retry the failed
    // open.
    QVERIFY(!log.IsOpen());
    log.LogActivity(QStringLiteral("nothing happens"));
    log.Close();
    if (QFileInfo(path).isFile()) // a device reads without end
        QVERIFY(!ReadAll(path).contains(QStringLiteral("nothing happens")));
    // /dev/full must still be the device and not a regular file.
    QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
}

void TestSettings::logThatFillsUpKeepsWhatItHolds()
{
    // The disk fills up during the session: nothing fails that the user does, what the log held
    // stays as it was, and logging goes on once there is room again.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quorvane.log"));
    // The earlier session's text, which must survive at the start of the file.
    const QByteArray old("Session started\r\nAn earlier session\r\nSession finished\r\n\r\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(old), old.size());
    file.close();
    ActivityLog log;
    QCOMPARE(log.OpenLog(path), QString());
    // This is the size after OpenLog has appended Session started. The limit then lets in only 4
    // more bytes, too few for Risk 'A' created with CRLF, which is 18 bytes.
    const qint64 opened = QFileInfo(path).size();
    {
        FileSizeLimit limit(rlim_t(opened + 4));
        QVERIFY(limit.Active());
        log.LogActivity(QStringLiteral("Risk 'A' created"));
        log.LogActivity(QStringLiteral("Risk 'B' created"));
    }
    // The failed writes leave the log open, so once the limit is gone the next activity is
    // written.
    QVERIFY(log.IsOpen());
    log.LogActivity(QStringLiteral("Risk 'C' created"));
    log.Close();
    const QByteArray bytes = ReadAll(path).toUtf8();
    // Only the text from before the failed writes and the last line are checked.
    QVERIFY(bytes.startsWith(old + "Session started\r\n"));
    QVERIFY2(bytes.endsWith("Risk 'C' created\r\n"), bytes.constData());
}

void TestSettings::logNeverFollowsALink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("dangling link") << false;
}

void TestSettings::logNeverFollowsALink()
{
    // Someone who can write into the log's folder plants a link by the log's name.
    QFETCH(bool, targetExists);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("victim.txt"));
    // With targetExists the link points at a file holding precious; otherwise it dangles.
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious\n");
    }
    const QString path = folder.filePath(QStringLiteral("quorvane.log"));
    QVERIFY(QFile::link(target, path));
    ActivityLog log;
    // OpenLog refuses the link with the usual warning instead of writing through it.
    QCOMPARE(log.OpenLog(path), QStringLiteral("Warning: The logfile '") + path +
                                    QStringLiteral("' could not be opened. Operations in this session will not be logged"));
    log.LogActivity(QStringLiteral("nothing happens"));
    log.Close();
    // The target is neither written nor created, and the link is left in place.
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(ReadAll(target), QStringLiteral("precious\n"));
    QVERIFY(QFileInfo(path).isSymLink());
}

void TestSettings::passwordHashIsOneWayAndIgnoresCase()
{
    // The hash carries the argon2id prefix and none of the password's text, in any case.
    const QString hash = HashPassword(QStringLiteral("Secret7"));
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!hash.contains(QStringLiteral("SECRET7"), Qt::CaseInsensitive));
    // Verification ignores case: a hash of Secret7 accepts secret7 and SECRET7 but not Secret8,
    // and an empty hash accepts nothing.
    QVERIFY(VerifyPassword(hash, QStringLiteral("secret7")));
    QVERIFY(VerifyPassword(hash, QStringLiteral("SECRET7")));
    QVERIFY(!VerifyPassword(hash, QStringLiteral("Secret8")));
    QVERIFY(!VerifyPassword(QString(), QStringLiteral("Secret7")));
    QVERIFY(HashPassword(QStringLiteral("Secret7")) != hash); // salted
}

void TestSettings::wipingASecretZeroesItsBuffer()
{
    // A typed text grows and shrinks: characters beyond its end are wiped too.
    QString typed = QStringLiteral("Secret7").toLower();
    // Appending grows the buffer, and chop leaves the characters of Extra beyond the end, where
    // wiping only the visible text would miss them.
    typed.append(QStringLiteral("Extra"));
    typed.chop(5);
    // The pointer and capacity are taken before the wipe, so every slot of the text's buffer can
    // be checked afterwards.
    const QChar* buffer = typed.constData();
    const qsizetype capacity = typed.capacity();
    WipeSecret(typed);
    QVERIFY(typed.isEmpty());
    QCOMPARE(typed.constData(), buffer); // the same buffer, still the text's own
    // Every slot up to the capacity, not just the seven visible characters, must be a null
    // character.
    for (qsizetype i = 0; i < capacity; ++i)
        QCOMPARE(buffer[i], QChar());

    // The same rules hold for QByteArray: every byte up to its capacity becomes zero, and the
    // buffer stays in place.
    QByteArray bytes = QByteArrayLiteral("Secret7").toUpper();
    const char* byteBuffer = bytes.constData();
    const qsizetype byteCapacity = bytes.capacity();
    WipeSecret(bytes);
    QVERIFY(bytes.isEmpty());
    QCOMPARE(bytes.constData(), byteBuffer);
    for (qsizetype i = 0; i < byteCapacity; ++i)
        QCOMPARE(byteBuffer[i], '\0');

    // A buffer shared with another text is left to that owner, unharmed.
    const QString owner = QStringLiteral("Secret7").toLower();
    // copy shares owner's buffer, so WipeSecret only empties copy and leaves secret7 in owner.
    QString copy = owner;
    WipeSecret(copy);
    QVERIFY(copy.isEmpty());
    QCOMPARE(owner, QStringLiteral("secret7"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
