#pragma once

#include "state/AppContext.h"

#include <QString>

#include <memory>

namespace qrv {

class frmAbout;
class frmMain;

// One run of the desktop program: the start-up order from the defaults to the first opened
// profile, and the close-down when the main window closes.
class AppShell {
public:
    AppShell(UserPrompts& prompts, const Clock& clock, const QString& appPath);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // A profile named on the command line (a file opened from the file manager): after the
    // log-on it is opened in place of the Select Risk Profile window, which still comes when
    // the file cannot be read.
    void SetStartupProfile(const QString& path) { startupProfile_ = path; }

    // Runs the start-up up to the first opened profile. False when the user ended the program
    // on the way (Exit on the overview, the log-on or the Select Risk Profile window).
    bool StartUp();
    // StartUp, then the event loop until the main window has closed; the process exit status.
    int Run();

    AppContext& App() { return app_; }
    frmMain* MainWindow() const { return window_.get(); }
    frmAbout* AboutWindow() const { return about_.get(); }

    // The close-down; true cancels the closing.
    bool ExitApplication();

private:
    void SetDefaults();
    bool StartMainWindow();
    void OpenStartupProfile();

    AppContext app_;
    std::unique_ptr<frmMain> window_;
    std::unique_ptr<frmAbout> about_;
    QString startupProfile_;
};

} // namespace qrv
