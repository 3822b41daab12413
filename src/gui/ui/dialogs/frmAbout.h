#pragma once

#include <QDialog>

namespace qrv {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

} // namespace qrv
