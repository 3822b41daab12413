#pragma once

#include <QString>

namespace qrv {

// Where the program finds and keeps its files. AppPath is the folder of the executable; when it
// cannot be written to (an installed program), the log, new profiles and reports live in the
// user's data folder ($XDG_DATA_HOME/quorvane, by default ~/.local/share/quorvane).
struct AppPaths {
    QString AppPath;
    QString DataPath;

    QString LogFilePath() const { return DataPath + QStringLiteral("/quorvane.log"); }
    QString ProfilesFolder() const { return DataPath + QStringLiteral("/Risk Profiles"); }
    QString ReportsFolder() const { return DataPath + QStringLiteral("/Reports"); }
};

AppPaths ResolveAppPaths(const QString& appPath);

} // namespace qrv
