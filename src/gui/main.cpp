#include "app/AppContext.h"
#include "ui/main/frmMain.h"
#include "util/DesktopPrompts.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    qrv::DesktopPrompts prompts;
    qrv::SystemClock clock;
    qrv::AppContext app(prompts, clock);
    app.paths = qrv::ResolveAppPaths(QApplication::applicationDirPath());
    qrv::RegisterSampleProfiles(app.settings.RecentFilesList, app.paths.DataPath);
    qrv::LoadSettingsFile(app.settings, qrv::SettingsFilePath());
    const QString warning = app.log.OpenLog(app.paths.LogFilePath());
    if (!warning.isEmpty())
        prompts.ShowMessage(warning);

    qrv::frmMain window(app);
    window.Initialise();
    window.showMaximized();
    window.ShowNewProfile();
    const int status = QApplication::exec();
    app.log.LogActivity(QStringLiteral("Session finished"));
    app.log.LogActivity(QString());
    return status;
}
