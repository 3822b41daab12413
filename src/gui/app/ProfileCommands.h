#pragma once

#include <QObject>
#include <QString>

namespace qrv {

class AppContext;
class frmMain;

// New, Open, Save, Save As, saving before a change of profile, and autosave.
class ProfileCommands : public QObject {
    Q_OBJECT
public:
    ProfileCommands(frmMain& window, AppContext& app);

    // An empty untitled profile in the main window.
    void StartFreshProfile();
    // The Select Risk Profile window. At start-up its close button reads "E&xit"; false when
    // the user chose it (the program then ends).
    bool ShowOpenProfileDialog(bool startup);
    // Saves a modified profile without a question (an untitled one through Save As).
    void SaveIfModified();
    // One tick of the autosave timer (every minute).
    void AutosaveTick();

private:
    frmMain& window_;
    AppContext& app_;
};

} // namespace qrv
