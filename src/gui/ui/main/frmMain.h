#pragma once

#include "history/HistoryView.h"

#include <QMainWindow>
#include <QPoint>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTimer;
class QTreeView;
class QTreeWidget;

namespace qrv {

class AppContext;
class ContextHelp;
class FindBar;
class HierarchyCommands;
class ProfileCommands;
class ProfileHistory;
class ProgressDisplay;
class Risk;
class RiskDetailsPanel;
class RiskTreeModel;
class SubriskTabs;

// The main window: the risk tree above the subrisk analysis tabs on the left, the selected
// risk's details on the right, the menus and the status bar. The selection changes only
// through SelectRiskNode. Its menus are built in MainMenus.cpp; it shows the steps of the
// profile's history as their view.
class frmMain : public QMainWindow, public HistoryView {
    Q_OBJECT
public:
    explicit frmMain(AppContext& app, QWidget* parent = nullptr);
    ~frmMain() override;

    void Initialise();
    void FireResize();
    bool AllowResizing = true;

    // --- selection
    void SelectRiskNode(Risk* risk, bool forced);
    void ShowRiskDetails(Risk* risk, bool forced);
    bool IsMouseStillOverNode(const Risk* risk);
    void StoreMousePosition(QPoint position) { treeMouse_ = position; }
    void AutoselectRisk(QPoint position);
    void ShowChildren(Risk* risk) override;
    void ShowSubrisksOfSelected();
    void SelectRiskFromList(QTreeWidget* list);
    void ShowPopupMenu(Qt::MouseButton button, QMenu* menu);
    // True while the program itself writes the details panel; its change events are then ignored.
    bool UpdatingPanel = false;

    // The first panel of the status bar.
    void ShowStatusMessage(const QString& text) override;
    // Help for the mouse over the subrisk analysis tabs; the risk details tabs show none.
    void DisplaySubrisksMouseMoveHelp(QPoint position);
    void DisplayRiskDetailsMouseMoveHelp(QPoint position);
    // After a new or opened profile: the tree is built again and the top risk selected.
    void ShowNewProfile();
    // Starts the autosave timer, which ticks once a minute for the rest of the run.
    void StartAutosave();
    // Recomputes and redraws the texts of the risk and its ancestors, and the bars.
    void RefreshRiskPath(const Risk& risk);
    // --- what the history's steps ask (HistoryView)
    void ShowTouchedRisk(Risk& risk) override;
    void CollapseRisk(const Risk& risk) override;
    void ShowStaffChange() override;

    AppContext& App() const { return app_; }
    RiskTreeModel& Model() const { return *model_; }
    QTreeView* Tree() const { return tvRisks_; }
    RiskDetailsPanel& Panel() const { return *panel_; }
    SubriskTabs& Tabs() const { return *tabs_; }
    HierarchyCommands& Commands() const { return *commands_; }
    ProfileCommands& Profiles() const { return *profiles_; }
    ProfileHistory& History() const { return *history_; }
    ProgressDisplay& Progress() const { return *progress_; }
    ContextHelp& Help() const { return *help_; }
    FindBar& Finder() const { return *findBar_; }
    QWidget* Client() const { return client_; }
    QAction* Action(const char* objectName) const;
    QMenu* RiskMenu() const { return mnuRisk_; }

    // Asked when the window is about to close (close box or "E&xit"); true cancels the closing.
    std::function<bool()> CloseRequested;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();              // MainMenus.cpp
    void GiveMenuShortcutsPriority(); // MainMenus.cpp
    void CreateMouseHelp();
    void OnTreeMouseMove(QPoint viewportPosition);
    void CreateTree();
    void UpdateMenuStates(const Risk& risk, bool isTop, bool isLeaf);
    void ShowChildrenInternal(const Risk& risk, bool expanded);
    void OnTreeCollapsed(const QModelIndex& index);
    void OnCurrentChanged(const QModelIndex& current);
    Risk* RiskUnder(QPoint viewportPosition) const;
    int TreeTop() const;

    AppContext& app_;
    QWidget* client_ = nullptr;
    QGroupBox* frameRisks_ = nullptr;
    QTreeView* tvRisks_ = nullptr;
    RiskTreeModel* model_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* statusDate_ = nullptr;
    QMenu* mnuRisk_ = nullptr;
    RiskDetailsPanel* panel_ = nullptr;
    SubriskTabs* tabs_ = nullptr;
    HierarchyCommands* commands_ = nullptr;
    ProfileCommands* profiles_ = nullptr;
    ProfileHistory* history_ = nullptr;
    QTimer* tmrAutosave_ = nullptr;
    ProgressDisplay* progress_ = nullptr;
    ContextHelp* help_ = nullptr;
    FindBar* findBar_ = nullptr;

    const Risk* nodeBeingShown_ = nullptr;
    QPoint treeMouse_;
    bool mouseInTree_ = false;   // a mouse button is down in the tree: the click decides
    bool settingCurrent_ = false; // the program itself moves the tree's current node
};

} // namespace qrv
