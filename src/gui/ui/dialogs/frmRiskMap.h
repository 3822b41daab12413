#pragma once

#include <QDialog>

#include <functional>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QUndoStack;

namespace qrv {

class AppContext;
class Risk;
class RiskMapView;

// What the Risk Map window needs of the main window: choosing a risk selects it there, and the
// tree's model and the undo history tell of every change of the profile, which redraws the map.
struct RiskMapLinks {
    std::function<void(Risk*)> selectRisk;
    QAbstractItemModel* treeModel = nullptr;
    QUndoStack* history = nullptr;
};

// The Risk Map window: the selected risk's subtree as nested rectangles, each risk's area its
// share of the value, coloured by status. A window beside the main window, not modal, so it
// follows the edits made there.
class frmRiskMap : public QDialog {
    Q_OBJECT
public:
    frmRiskMap(AppContext& app, RiskMapLinks links, QWidget* parent = nullptr);

    RiskMapView* View() const { return picRiskMap_; }
    void ShowRisk(const Risk* risk);
    // "Save Picture...": PNG or, by the name's ending, SVG.
    void SavePicture();
    void PrintMap();

private:
    void ShowTopName();
    AppContext& app_;
    RiskMapLinks links_;
    QLabel* lblRiskMapTop_ = nullptr;
    RiskMapView* picRiskMap_ = nullptr;
    QPushButton* cmdBack_ = nullptr;
    QPushButton* cmdSavePicture_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

// Risk > Risk Map: the window for the selected risk (one window, brought to the front when open).
frmRiskMap* ShowRiskMap(AppContext& app, RiskMapLinks links, QWidget* parent);

} // namespace qrv
