#include "AppPaths.h"

#include "RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qrv {

AppPaths ResolveAppPaths(const QString& appPath, const WritableCheck& isWritable)
{
    AppPaths paths;
    paths.AppPath = appPath;
    const QString installed = QDir::cleanPath(appPath + QStringLiteral("/../share/quorvane/Risk Profiles"));
    const bool isInstalled = QFileInfo(installed).isDir();
    // An installed program never writes beside itself, not even when run by root, who may
    // write to /usr/bin: its files would outlive the package.
    const bool writable = !isInstalled && (isWritable ? isWritable(appPath) : QFileInfo(appPath).isWritable());
    if (writable) {
        paths.DataPath = appPath;
    } else {
        QString data = qEnvironmentVariable("XDG_DATA_HOME");
        if (data.isEmpty())
            data = QDir::homePath() + QStringLiteral("/.local/share");
        paths.DataPath = data + QStringLiteral("/quorvane");
    }
    paths.SamplesFolder = isInstalled ? installed : appPath + QStringLiteral("/Risk Profiles");
    return paths;
}

int SeedSampleProfiles(const AppPaths& paths)
{
    QDir dir;
    if (paths.DataPath != paths.AppPath)
        dir.mkpath(paths.ReportsFolder());
    const QString profiles = paths.ProfilesFolder();
    // An existing folder means this is not the first run: samples the user deleted stay deleted.
    if (QFileInfo::exists(profiles) || QDir::cleanPath(paths.SamplesFolder) == QDir::cleanPath(profiles))
        return 0;
    if (!dir.mkpath(profiles))
        return 0;
    int copied = 0;
    for (const QString& name : SampleProfileNames) {
        const QString file = QStringLiteral("/") + name + QStringLiteral(".qrv");
        const QString source = paths.SamplesFolder + file;
        const QString target = profiles + file;
        if (!QFileInfo::exists(source) || QFileInfo::exists(target))
            continue;
        if (!QFile::copy(source, target))
            continue;
        // Installed files may be read-only; the user's copy is theirs to change.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        ++copied;
    }
    return copied;
}

} // namespace qrv
