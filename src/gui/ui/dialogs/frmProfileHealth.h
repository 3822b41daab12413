#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrv {

class AppContext;
class Risk;

// The Profile Health window: what is inconsistent or forgotten in the profile, one finding a
// row in display order of the risks; a double click selects the risk in the main window.
class frmProfileHealth : public QDialog {
    Q_OBJECT
public:
    frmProfileHealth(AppContext& app, std::function<void(Risk*)> selectRisk, QWidget* parent = nullptr);

    // Checks the open profile again.
    void Refresh();
    void SelectRiskOfItem(QTreeWidgetItem* item);

private:
    void FillList(); // the body of Refresh
    AppContext& app_;
    std::function<void(Risk*)> selectRisk_;
    QLabel* lblSummary_ = nullptr;
    QTreeWidget* lvFindings_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// Tools > Profile Health: the window, centred and modal; `selectRisk` selects a chosen risk in the tree.
void ShowProfileHealth(AppContext& app, std::function<void(Risk*)> selectRisk, QWidget* parent);

} // namespace qrv
