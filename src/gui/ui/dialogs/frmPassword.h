#pragma once

#include <QDialog>

namespace qrv {

class AppContext;

class frmPassword : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

// The Set Password dialog, modal. In its first-time mode the user must choose a password;
// true when a password was chosen or changed.
bool ShowPasswordDialog(AppContext& app, bool firstTime);

} // namespace qrv
