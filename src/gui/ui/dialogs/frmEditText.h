#pragma once

#include <QDialog>

namespace qrv {

class frmEditText : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

} // namespace qrv
