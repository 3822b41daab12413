#pragma once

#include "RecentFiles.h"
#include "report/PropertyFlags.h"

#include <QString>
#include <QStringList>

namespace qrv {

class IniFile;

inline const QString SettingsSection = QStringLiteral("Settings");
constexpr int DefaultUndoLevels = 1000;
constexpr int MaximumUndoLevels = 30000;

// The user's preferences, with the defaults of a first run.
struct AppSettings {
    bool ConfirmOnExit = true;
    bool ConfirmOnDeleteRisk = true;
    bool ConfirmOnDeleteEmployee = true;
    bool AutoSelect = false;
    int AutosaveMinutes = 5; // 0 = off
    // Steps of the undo history kept; the oldest are dropped beyond it.
    int UndoLevels = DefaultUndoLevels;
    QString WebBrowserPath = QStringLiteral("/usr/bin/xdg-open");
    bool TrainingMode = true;
    bool TrainingAtStartup = true;
    // Argon2id hash of the log-on password; empty when no password has been chosen.
    QString EncryptedPassword;
    // Hash of the administrator's master password; set only through quorvane-cli.
    QString MasterPassword;
    bool ShowOverview = true;
    bool ViewSubrisks = true;
    int CurrencyIndex = 1;
    QString CurrencySymbol = QStringLiteral("£");
    QStringList CurrencyList = {QStringLiteral("£"),  QStringLiteral("$"),  QStringLiteral("USD"),
                                QStringLiteral("GBP"), QStringLiteral("Dm"), QStringLiteral("Fr"),
                                QStringLiteral("Euro")};
    PropertyFlags Flags = AllPropertyFlags(true);
    RecentFiles RecentFilesList;

    // Index from 1 into CurrencyList; anything outside it selects the first entry.
    void SetCurrencyIndex(int index);
};

// Every key found with a value overrides its default; the recent files of the settings are
// added on top of those already listed (the samples).
void LoadSettings(AppSettings& settings, const IniFile& ini);
void SaveSettings(const AppSettings& settings, IniFile& ini);

// $XDG_CONFIG_HOME/quorvane.ini, by default ~/.config/quorvane.ini.
QString SettingsFilePath();
// The empty text, or a warning that the file was too large to be read and the defaults stay.
QString LoadSettingsFile(AppSettings& settings, const QString& path);
bool SaveSettingsFile(const AppSettings& settings, const QString& path);

} // namespace qrv
