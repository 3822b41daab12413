#pragma once

#include <QDialog>

namespace qrv {

class frmProgress : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

} // namespace qrv
