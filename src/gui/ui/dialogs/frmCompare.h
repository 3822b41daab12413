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
struct ProfileDiff;

// The Compare With window: what changed from another profile file to the open profile, one row a
// change (risk, what changed, old, new), then the risks whose value moved; the top risk's value
// old -> new above the list. Any column sorts; a double click selects the row's risk in the tree
// where the open profile has it.
class frmCompare : public QDialog {
    Q_OBJECT
public:
    frmCompare(AppContext& app, const ProfileDiff& diff, const QString& otherPath, std::function<void(Risk*)> selectRisk,
               QWidget* parent = nullptr);

    void SelectRiskOfItem(QTreeWidgetItem* item);

private:
    AppContext& app_;
    std::function<void(Risk*)> selectRisk_;
    QLabel* lblValue_ = nullptr;
    QLabel* lblSummary_ = nullptr;
    QTreeWidget* lvChanges_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// File > Compare With: chooses a profile file, reads it and shows the window, centred and modal.
void ShowCompareWith(AppContext& app, const QString& initialPath, std::function<void(Risk*)> selectRisk,
                     QWidget* parent);

} // namespace qrv
