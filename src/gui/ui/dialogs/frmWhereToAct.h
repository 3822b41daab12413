#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrv {

class AppContext;
class Risk;

// The Where to Act window: every risk with a value above 0, ranked by the points its treatment
// would take off the top risk's value, with what is left to spend on it. Leaves only unless the
// branches box is ticked; any column sorts; a double click selects the risk in the main window.
// It can be resized, and opens again at the size it last had in the run.
class frmWhereToAct : public QDialog {
    Q_OBJECT
public:
    frmWhereToAct(AppContext& app, std::function<void(Risk*)> selectRisk, QWidget* parent = nullptr);

    // Ranks the open profile again, in rank order.
    void Refresh();
    void SelectRiskOfItem(QTreeWidgetItem* item);

protected:
    // The list takes the room the user gives the window; the controls below it keep to the edges.
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillList(); // the body of Refresh
    AppContext& app_;
    std::function<void(Risk*)> selectRisk_;
    QLabel* lblSummary_ = nullptr;
    QTreeWidget* lvActions_ = nullptr;
    QCheckBox* chkBranches_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// Tools > Where to Act: the window, centred and modal; `selectRisk` selects a chosen risk in the tree.
void ShowWhereToAct(AppContext& app, std::function<void(Risk*)> selectRisk, QWidget* parent);

} // namespace qrv
