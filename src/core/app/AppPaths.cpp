#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace qrv {

AppPaths ResolveAppPaths(const QString& appPath)
{
    AppPaths paths;
    paths.AppPath = appPath;
    if (QFileInfo(appPath).isWritable()) {
        paths.DataPath = appPath;
    } else {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        paths.DataPath = data + QStringLiteral("/quorvane");
    }
    return paths;
}

} // namespace qrv
