#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;

namespace qrv {

class AppContext;

// The Import window: pick a profile file (recently browsed ones are listed) whose top risk's
// subrisks replace those of the selected risk. It only chooses and confirms; the caller imports
// after the window has closed.
class frmImport : public QDialog {
    Q_OBJECT
public:
    // `defaultExportPath`: where the file dialog starts.
    frmImport(AppContext& app, QString defaultExportPath, QWidget* parent = nullptr);

    void Initialise();
    void ImportChosenFile();
    void BrowseForImportFile();

    // The confirmed file; empty when the window was cancelled.
    QString ChosenPath() const { return chosenPath_; }

private:
    void AddImportListEntry(const QString& path);
    void ShowSelected();

    AppContext& app_;
    QString defaultExportPath_;
    QListWidget* lstRecent_ = nullptr;
    QLabel* lblSelected_ = nullptr;
    QString chosenPath_;
};

} // namespace qrv
