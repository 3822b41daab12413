#pragma once

#include <QDialog>

namespace qrv {

class AppContext;

class frmOverview : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

// The overview screens, modal; returns when the user has gone through them. With the Exit
// button (at start-up) false means the user chose to end the program.
bool ShowOverviewWindow(AppContext& app, bool showExitButton);

} // namespace qrv
