#pragma once

#include <QDialog>

namespace qrv {

class AppContext;

// The About window. It is made once at start-up and only hidden afterwards: OK, Esc and the
// close box all hide it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(AppContext& app, QWidget* parent = nullptr);

    // Caption, name and version, then the shared left half with a fresh countdown.
    void Initialise();

private:
    AppContext& app_;
};

// Help > About: the window made at start-up when there is one, centred and shown modally.
void ShowAboutWindow(AppContext& app);

} // namespace qrv
