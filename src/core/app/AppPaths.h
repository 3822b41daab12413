#pragma once

#include <QString>

#include <functional>

namespace qrv {

// Where the program finds and keeps its files. AppPath is the folder of the executable; when it
// cannot be written to or the program is installed (share/quorvane beside its bin folder), the
// log, new profiles and reports live in the user's data folder ($XDG_DATA_HOME/quorvane, by
// default ~/.local/share/quorvane).
struct AppPaths {
    QString AppPath;
    QString DataPath;
    // The sample profiles that came with the program: share/quorvane/Risk Profiles beside an
    // installed program's bin folder, else AppPath/Risk Profiles (the build tree).
    QString SamplesFolder;

    // What a "[QRV_STARUP_DIRECTORY]" file reference stands for: the folder of the program's
    // data, into which the samples were seeded; beside the executable in a build tree.
    QString StartupDirectory() const { return DataPath; }
    QString LogFilePath() const { return DataPath + QStringLiteral("/quorvane.log"); }
    QString ProfilesFolder() const { return DataPath + QStringLiteral("/Risk Profiles"); }
    QString ReportsFolder() const { return DataPath + QStringLiteral("/Reports"); }
};

// Tests decide which folders count as writable; root may write everywhere.
using WritableCheck = std::function<bool(const QString& folder)>;

AppPaths ResolveAppPaths(const QString& appPath, const WritableCheck& isWritable = {});

// On the first run (DataPath has no "Risk Profiles" folder yet) makes that folder and copies the
// sample profiles into it, unless the samples already live there (the build tree). A data folder
// apart from the program gets its "Reports" folder too. A file already there is never replaced.
// Returns the number of samples copied.
int SeedSampleProfiles(const AppPaths& paths);

} // namespace qrv
