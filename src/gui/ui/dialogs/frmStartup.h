#pragma once

#include <QDialog>

namespace qrv {

class AppContext;

class frmStartup : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

// The log-on window, modal. True after a correct log-on; false when the user chose Exit.
bool ShowLogOnWindow(AppContext& app);

} // namespace qrv
