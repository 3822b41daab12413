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

    AppContext app_;
    std::unique_ptr<frmMain> window_;
    std::unique_ptr<frmAbout> about_;
};

} // namespace qrv
