#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

namespace qrv {

class AppContext;

// The Export window: writes the selected risk and its subtree, with the ticked properties and
// without staff and managers, to a profile file of its own.
class frmExport : public QDialog {
    Q_OBJECT
public:
    frmExport(AppContext& app, QString defaultExportPath, QWidget* parent = nullptr);

    void Initialise();
    void ExportSelectedRisk();

private:
    void ReadPropertyChecks();
    void BrowseForExportFile();

    AppContext& app_;
    QString defaultExportPath_;
    QLineEdit* txtFilename_ = nullptr;
    QCheckBox* chkProperty_[13] = {};
};

} // namespace qrv
