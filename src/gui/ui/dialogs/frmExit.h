#pragma once

#include <QDialog>

namespace qrv {

class AppContext;

class frmExit : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

// The exit confirmation window, modal; true when the user chose "&Yes".
bool ConfirmExit(AppContext& app);

} // namespace qrv
