#pragma once

#include <QDialog>

namespace qrv {

class frmOpen : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

} // namespace qrv
