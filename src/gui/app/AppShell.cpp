#include "AppShell.h"

#include "help/ContextHelp.h"
#include "ui/main/ProfileCommands.h"
#include "app/PasswordHash.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmExit.h"
#include "ui/dialogs/frmOverview.h"
#include "ui/dialogs/frmPassword.h"
#include "ui/dialogs/frmStartup.h"
#include "ui/main/HierarchyCommands.h"
#include "ui/main/frmMain.h"
#include "util/UserPrompts.h"
#include "util/WindowPlacement.h"

#include <QApplication>
#include <QFileInfo>

namespace qrv {

AppShell::AppShell(UserPrompts& prompts, const Clock& clock, const QString& appPath) : app_(prompts, clock)
{
    app_.paths = ResolveAppPaths(appPath);
}

AppShell::~AppShell() = default;

void AppShell::SetDefaults()
{
    // Everything else starts at the defaults of AppSettings; the samples are listed first so
    // that the recent files of the settings come before them.
    SeedSampleProfiles(app_.paths);
    RegisterSampleProfiles(app_.settings.RecentFilesList, app_.paths.DataPath);
    app_.profile.ClearModified();
}

bool AppShell::StartUp()
{
    SetDefaults();
    LoadSettingsFile(app_.settings, SettingsFilePath());

    // The main window exists, hidden, before anything else is shown.
    app_.profile.Reset();
    app_.SelectedRisk = nullptr;
    app_.ClipboardRisk.reset();
    window_ = std::make_unique<frmMain>(app_);
    window_->CloseRequested = [this] { return ExitApplication(); };

    const QString warning = app_.log.OpenLog(app_.paths.LogFilePath());
    if (!warning.isEmpty())
        app_.prompts.ShowMessage(warning);

    // The About window stays loaded, hidden, for the whole run.
    about_ = std::make_unique<frmAbout>(app_);
    PositionForm(about_.get(), 5);

    if (app_.settings.ShowOverview && !ShowOverviewWindow(app_, true))
        return false;
    // A stored value that is no password hash (damaged, or from another program) counts as
    // no password: the user chooses a new one rather than being locked out.
    if (!IsPasswordHash(app_.settings.EncryptedPassword))
        app_.settings.EncryptedPassword.clear();
    const bool admitted = app_.settings.EncryptedPassword.isEmpty() ? ShowPasswordDialog(app_, true)
                                                                   : ShowLogOnWindow(app_);
    if (!admitted)
        return false;
    return StartMainWindow();
}

bool AppShell::StartMainWindow()
{
    frmMain& window = *window_;
    PositionForm(&window, 6);
    window.setWindowState(Qt::WindowMaximized);
    window.Initialise();
    if (app_.settings.TrainingAtStartup) {
        // Training mode places the window itself, beside the training window.
        window.AllowResizing = false;
        window.show();
        window.Help().SetTrainingMode(true);
    } else {
        window.showMaximized();
    }
    window.Profiles().StartFreshProfile();
    window.StartAutosave();
    app_.ProfileOpened = false;
    if (!startupProfile_.isEmpty())
        OpenStartupProfile();
    while (!app_.ProfileOpened) {
        if (!window.Profiles().ShowOpenProfileDialog(true))
            return false; // "E&xit": the program ends without its close-down
    }
    return window.isVisible();
}

void AppShell::OpenStartupProfile()
{
    const QString path = QFileInfo(startupProfile_).absoluteFilePath();
    ProfileCommands& profiles = window_->Profiles();
    // A failed load shows its message and leaves the profile untitled; the Select Risk Profile
    // window then follows as on any start.
    profiles.OpenOrCreateProfile(path);
    if (app_.profile.CurrentProfileFile.isEmpty())
        return;
    profiles.AddRecentFile(path);
    app_.ProfileOpened = true;
    profiles.AnnounceTrainingMode();
}

int AppShell::Run()
{
    if (!StartUp()) {
        if (window_) {
            window_->CloseRequested = nullptr;
            window_->close();
        }
        app_.log.Close();
        return 0;
    }
    const int status = QApplication::exec();
    app_.log.Close();
    return status;
}

bool AppShell::ExitApplication()
{
    if (app_.settings.ConfirmOnExit && !ConfirmExit(app_))
        return true;
    // Changes that could not be saved are dropped only when the user says so.
    if (!window_->Profiles().SaveIfModified())
        return true;
    app_.LogActivity(QStringLiteral("Session finished"));
    app_.LogActivity(QString());
    return false;
}

} // namespace qrv
