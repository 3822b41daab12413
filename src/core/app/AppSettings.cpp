/*
 * Moves AppSettings to and from the settings section of an ini file. LoadSettings overwrites a
 * field only when its key holds text, so a missing key leaves the caller's value in place.
 * SaveSettings writes every field except the master password. LoadSettingsFile and
 * SaveSettingsFile wrap these around a file at a path; the save loads the file first, so keys it
 * does not write survive.
 */
#include "AppSettings.h"

#include "IniFile.h"
#include "util/NumberText.h"
#include "util/TextRoutines.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace qrv {

void AppSettings::SetCurrencyIndex(int index)
{
    // Only an index from 1 to the list's size is kept; any other becomes 1. The symbol is read at
    // index minus one because the stored index counts from 1.
    CurrencyIndex = index >= 1 && index <= CurrencyList.size() ? index : 1;
    CurrencySymbol = CurrencyList.value(CurrencyIndex - 1);
}

namespace {

// A number read as the settings file holds it, brought to the nearest whole number (a half to
// the even neighbour) and kept within the 16-bit range.
int ReadWholeNumber(const QString& text)
{
    // Example: "2.5" gives 2 and "3.5" gives 4. A value of 40000 is clamped to 32767.
    const double value = RoundHalfEven(LeadingNumber(text));
    return int(std::clamp(value, -32768.0, 32767.0));
}

} // namespace

void LoadSettings(AppSettings& settings, const IniFile& ini)
{
    auto read = [&ini](const char16_t* key) { return ini.ReadString(SettingsSection, QString::fromUtf16(key)); };
    auto readBoolean = [&read](const char16_t* key, bool& target) {
        const QString value = read(key);
        if (!value.isEmpty())
            target = TextToBoolean(value);
    };

    readBoolean(u"ConfirmOnExit", settings.ConfirmOnExit);
    readBoolean(u"ConfirmOnDeleteRisk", settings.ConfirmOnDeleteRisk);
    readBoolean(u"ConfirmOnDeleteEmployee", settings.ConfirmOnDeleteEmployee);
    readBoolean(u"AutoSelect", settings.AutoSelect);
    if (const QString value = read(u"Autosave"); !value.isEmpty())
        settings.AutosaveMinutes = std::max(0, ReadWholeNumber(value));
    if (const QString value = read(u"UndoLevels"); !value.isEmpty()) {
        // A value that is no number of steps keeps the default.
        if (const int levels = ReadWholeNumber(value); levels >= 1)
            settings.UndoLevels = std::min(levels, MaximumUndoLevels);
    }
    if (const QString value = read(u"WebBrowser"); !value.isEmpty())
        settings.WebBrowserPath = value;
    if (const QString value = read(u"TrainingMode"); !value.isEmpty()) {
        // TrainingAtStartup takes the file's value only when the key is present; otherwise both
        // fields keep what they had.
        settings.TrainingMode = TextToBoolean(value);
        settings.TrainingAtStartup = settings.TrainingMode;
    }
    if (const QString value = read(u"EncryptedPassword"); !value.isEmpty())
        settings.EncryptedPassword = value;
    if (const QString value = read(u"MasterPassword"); !value.isEmpty())
        settings.MasterPassword = value;
    readBoolean(u"ShowOverview", settings.ShowOverview);
    readBoolean(u"ViewSubrisks", settings.ViewSubrisks);
    if (const QString value = read(u"CurrencyIndex"); !value.isEmpty())
        settings.SetCurrencyIndex(ReadWholeNumber(value));
    // Slots are read from RecentFile<MaximumFiles> down to RecentFile1, so AddFile sees them in
    // reverse of their numbering. Empty slots are skipped.
    for (int n = RecentFiles::MaximumFiles; n >= 1; --n) {
        const QString path = ini.ReadString(SettingsSection, QStringLiteral("RecentFile") + QString::number(n));
        if (!path.isEmpty())
            settings.RecentFilesList.AddFile(path);
    }
}

void SaveSettings(const AppSettings& settings, IniFile& ini)
{
    auto write = [&ini](const char16_t* key, const QString& value) {
        ini.WriteString(SettingsSection, QString::fromUtf16(key), value);
    };
    write(u"ConfirmOnExit", ValueToText(settings.ConfirmOnExit));
    write(u"ConfirmOnDeleteRisk", ValueToText(settings.ConfirmOnDeleteRisk));
    write(u"ConfirmOnDeleteEmployee", ValueToText(settings.ConfirmOnDeleteEmployee));
    write(u"AutoSelect", ValueToText(settings.AutoSelect));
    write(u"Autosave", QString::number(settings.AutosaveMinutes));
    write(u"UndoLevels", QString::number(settings.UndoLevels));
    write(u"WebBrowser", settings.WebBrowserPath);
    write(u"TrainingMode", ValueToText(settings.TrainingMode));
    write(u"EncryptedPassword", settings.EncryptedPassword);
    write(u"ShowOverview", ValueToText(settings.ShowOverview));
    write(u"ViewSubrisks", ValueToText(settings.ViewSubrisks));
    write(u"CurrencyIndex", QString::number(settings.CurrencyIndex));
    const RecentFiles& recent = settings.RecentFilesList;
    // Every slot up to MaximumFiles is written, and those past FilesToUse get empty text. This way
    // an entry from a longer earlier list does not stay in the file.
    for (int n = 1; n <= RecentFiles::MaximumFiles; ++n) {
        ini.WriteString(SettingsSection, QStringLiteral("RecentFile") + QString::number(n),
                        n <= recent.FilesToUse() ? recent.GetFile(n) : QString());
    }
}

QString SettingsFilePath()
{
    // Falls back to ~/.config when XDG_CONFIG_HOME is unset or empty.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/quorvane.ini");
}

QString LoadSettingsFile(AppSettings& settings, const QString& path)
{
    bool tooLarge = false;
    // LoadSettings runs on whatever Load returned. Only the oversize flag decides whether a
    // warning is returned.
    LoadSettings(settings, IniFile::Load(path, &tooLarge));
    if (!tooLarge)
        return {};
    return QStringLiteral("Warning: The settings file '") + path +
           QStringLiteral("' is larger than 1 MB and was not read. The default settings are used");
}

bool SaveSettingsFile(const AppSettings& settings, const QString& path)
{
    // Keys the program does not own (the master password, other sections) stay as they are.
    IniFile ini = IniFile::Load(path);
    SaveSettings(settings, ini);
    // The result reports only whether the file could be saved.
    return ini.Save(path);
}

} // namespace qrv
