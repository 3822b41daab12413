/*
 * Runs the main window: the risk hierarchy tree in a frame at the top left, the analysis tabs
 * below it and the details panel on the right, with a status bar. Every way of choosing a risk
 * ends in SelectRiskNode and then ShowRiskDetails; these are tree clicks, keyboard moves, mouse
 * release, autoselect while hovering, and list double clicks. ShowRiskDetails fills the panel,
 * then the tabs, and makes the tree's current node match. The settingCurrent_ flag is raised
 * around moves of the current node made by code, so OnCurrentChanged does not treat them as user
 * selections. FireResize lays every container out in twips from the client area's size.
 */
#include "frmMain.h"

#include "FindBar.h"
#include "HierarchyCommands.h"
#include "ProfileCommands.h"
#include "ProgressDisplay.h"
#include "RiskDetailsPanel.h"
#include "SubriskTabs.h"
#include "help/ContextHelp.h"
#include "help/HelpTopics.h"
#include "help/MouseHelp.h"
#include "history/ProfileHistory.h"
#include "state/AppContext.h"
#include "state/RiskTreeModel.h"
#include "util/Twips.h"
#include "util/UserPrompts.h"
#include "util/KeyboardRoutines.h"
#include "util/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QEvent>
#include <QTimer>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

namespace qrv {

namespace {

// Design tops and sizes of the main containers (twips).
constexpr int kRightColumnWidth = 3495;
// Tops of the edit button and the details tabs, measured from the top of the client area.
constexpr int kEditButtonTop = 1920;
constexpr int kDetailsTabTop = 2400;
// The smallest window in twips. It is applied both as the Qt minimum size and as a check in
// FireResize.
constexpr int kMinimumWidth = 5800;
constexpr int kMinimumHeight = 2870;
constexpr int kMinimumDetailsHeight = 4400;
// Tree height kept when the find bar is open, and the least the analysis tabs keep when the tree
// frame grows into them.
constexpr int kMinimumTreeWithFindBar = 900;
constexpr int kMinimumTabsWithFindBar = 600;

} // namespace

frmMain::frmMain(AppContext& app, QWidget* parent) : QMainWindow(parent), app_(app)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane"));
    resize(Px(8295), Px(7200));
    setMinimumSize(Px(kMinimumWidth), Px(kMinimumHeight));

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);

    statusBar()->setObjectName(QStringLiteral("sbMain"));
    statusBar()->setSizeGripEnabled(true);
    statusText_ = new QLabel(QStringLiteral("Welcome"), this);
    statusText_->setObjectName(QStringLiteral("sbMainText"));
    statusText_->setTextFormat(Qt::PlainText); // status messages quote names and paths
    // The timer refreshes the date every minute, so it changes within a minute after midnight.
    statusDate_ = new QLabel(FormatDate(app_.clock.Today()), this);
    statusDate_->setObjectName(QStringLiteral("sbMainDate"));
    statusBar()->addWidget(statusText_, 1);
    statusBar()->addPermanentWidget(statusDate_);
    auto* dateTimer = new QTimer(this);
    connect(dateTimer, &QTimer::timeout, this, [this] { statusDate_->setText(FormatDate(app_.clock.Today())); });
    dateTimer->start(60000);

    // The tree must exist first: ProfileHistory is given the model that CreateTree makes.
    CreateTree();
    panel_ = new RiskDetailsPanel(*this, app_);
    tabs_ = new SubriskTabs(*this, app_);
    progress_ = new ProgressDisplay(*this, app_);
    commands_ = new HierarchyCommands(*this, app_);
    history_ = new ProfileHistory(app_, *model_, *this, this);
    // The history is shared through app_. The destructor clears the pointer only if it still
    // points at this window's history.
    app_.History = history_;
    profiles_ = new ProfileCommands(*this, app_);
    // Help gets three callbacks: show a status message, switch layout on resize on or off, and
    // rerun the layout.
    help_ = new ContextHelp(this, app_,
                            {[this](const QString& text) { ShowStatusMessage(text); },
                             [this](bool allowed) { AllowResizing = allowed; }, [this] { FireResize(); }});
    tmrAutosave_ = new QTimer(this);
    tmrAutosave_->setObjectName(QStringLiteral("tmrAutosave"));
    // Configured but not started; StartAutosave starts it, and each tick goes to
    // ProfileCommands::AutosaveTick.
    tmrAutosave_->setInterval(60000);
    connect(tmrAutosave_, &QTimer::timeout, profiles_, &ProfileCommands::AutosaveTick);
    CreateMenus();
    CreateMouseHelp();
    GiveMenuShortcutsPriority();
}

frmMain::~frmMain()
{
    if (app_.History == history_)
        app_.History = nullptr;
}

void frmMain::CreateTree()
{
    frameRisks_ = new QGroupBox(QStringLiteral("Risk Hierarchy"), client_);
    frameRisks_->setObjectName(QStringLiteral("frameRisks"));
    PlaceTwips(frameRisks_, 120, 0, 3375, 2535);

    model_ = new RiskTreeModel(app_.profile, this);
    tvRisks_ = new QTreeView(frameRisks_);
    tvRisks_->setObjectName(QStringLiteral("tvRisks"));
    tvRisks_->setModel(model_);
    tvRisks_->setHeaderHidden(true);
    tvRisks_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvRisks_->setUniformRowHeights(true);
    tvRisks_->setExpandsOnDoubleClick(true);
    // The single column is sized to its contents and not stretched, so a long name widens it and
    // the view scrolls sideways.
    tvRisks_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvRisks_->header()->setStretchLastSection(false);
    // Right clicks are handled in eventFilter, and the context-menu key through
    // OpenMenuFromKeyboard.
    tvRisks_->setContextMenuPolicy(Qt::NoContextMenu);
    // With tracking on, pointer moves are reported without a button held, which hover help and
    // autoselect need.
    tvRisks_->setMouseTracking(true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    tvRisks_->setFont(font);
    PlaceTwips(tvRisks_, 120, 240, 3015, 2055);
    // The view receives the key filter and the viewport receives the mouse filter, because Qt
    // delivers mouse events to the viewport.
    tvRisks_->installEventFilter(this);
    tvRisks_->viewport()->installEventFilter(this);
    tvRisks_->setAccessibleName(QStringLiteral("Risk Hierarchy"));
    // The context-menu key opens the menu a right-click opens, for the current risk.
    OpenMenuFromKeyboard(tvRisks_, [this](const QPoint& point) {
        // The menu opened from the keyboard acts on the current node, not the one under the
        // pointer. It does nothing when there is no current node.
        Risk* risk = model_->RiskAt(tvRisks_->currentIndex());
        if (!risk)
            return;
        SelectRiskNode(risk, false);
        mnuRisk_->exec(tvRisks_->viewport()->mapToGlobal(point));
    });

    // A click forces the display, so clicking the risk already shown shows it again.
    connect(tvRisks_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        SelectRiskNode(model_->RiskAt(index), true);
    });
    connect(tvRisks_, &QTreeView::collapsed, this, &frmMain::OnTreeCollapsed);
    connect(tvRisks_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    // The view moves its current node off rows being removed or moved; the command that changes
    // the tree selects the right risk itself afterwards.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { settingCurrent_ = true; });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { settingCurrent_ = false; });
    connect(model_, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { settingCurrent_ = true; });
    connect(model_, &QAbstractItemModel::rowsMoved, this, [this] { settingCurrent_ = false; });

    // The find bar lives inside the tree's frame. FireResize gives it its place under the tree.
    findBar_ = new FindBar(*this, frameRisks_);
}

void frmMain::CreateMouseHelp()
{
    auto* mouseHelp = AttachMouseHelp(this, MainWindowHelpControls(),
                                      [this](const QString& topic) { help_->ShowHelpTopic(topic); });
    // The focus shows the tree's topic without the mouse's autoselect.
    mouseHelp->Add(
        tvRisks_, [this](QPoint global) { OnTreeMouseMove(tvRisks_->viewport()->mapFromGlobal(global)); },
        [this] { help_->ShowHelpTopic(QStringLiteral("RiskHeirarchy")); });
    // The analysis tabs have one topic. Focus passes an empty point, which
    // DisplaySubrisksMouseMoveHelp ignores anyway.
    QWidget* tabSubrisks = tabs_->TabWidget();
    mouseHelp->Add(
        tabSubrisks,
        [this, tabSubrisks](QPoint global) { DisplaySubrisksMouseMoveHelp(tabSubrisks->mapFromGlobal(global)); },
        [this] { DisplaySubrisksMouseMoveHelp(QPoint()); });
    QWidget* tabRiskDetails = panel_->TabWidget();
    mouseHelp->Add(tabRiskDetails, [this, tabRiskDetails](QPoint global) {
        DisplayRiskDetailsMouseMoveHelp(tabRiskDetails->mapFromGlobal(global));
    });
}

void frmMain::DisplaySubrisksMouseMoveHelp(QPoint)
{
    help_->ShowHelpTopic(QStringLiteral("SubrisksTab"));
}

void frmMain::DisplayRiskDetailsMouseMoveHelp(QPoint)
{
    // The details tabs have no topic of their own: the controls on them have.
}

void frmMain::OnTreeMouseMove(QPoint position)
{
    StoreMousePosition(position);
    help_->ShowHelpTopic(QStringLiteral("RiskHeirarchy"));
    // Hovering selects a risk only while the AutoSelect setting is on.
    if (app_.settings.AutoSelect)
        AutoselectRisk(position);
}

QAction* frmMain::Action(const char* objectName) const
{
    // Returns null when no action has that name. Callers here use the result directly, so each
    // name must be one given to an action in CreateMenus.
    return findChild<QAction*>(QString::fromLatin1(objectName));
}

void frmMain::Initialise()
{
    AllowResizing = true;
    setWindowTitle(QStringLiteral("Quorvane"));
    // Frame and tree keep their vertical place; only the left edge moves to 80 twips, and the tree
    // drops below the caption.
    frameRisks_->move(Px(80), frameRisks_->y());
    tvRisks_->move(Px(80), Px(TreeTop()));
    tabs_->Initialise();
    panel_->Initialise();
    // Called explicitly because tabs_->Initialise may leave the index unchanged. lastSubrisksTab_
    // is still -1 here, so this run sets the visibility for tab 0.
    tabs_->FireTabSubrisksClick();
    model_->ResetProfile();
}

int frmMain::TreeTop() const
{
    // Below the frame's caption, which our fonts draw taller than the design allowed for.
    return std::max(180, Tw(frameRisks_->fontMetrics().height() + 2));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // While a load, save or paste runs the window is disabled: it cannot close either.
    if (progress_->IsBusy() || (CloseRequested && CloseRequested())) {
        event->ignore();
        return;
    }
    help_->ProgramClosing();
    QMainWindow::closeEvent(event);
}

void frmMain::changeEvent(QEvent* event)
{
    // The base class runs first, so windowState() already reflects the new state below.
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The training window goes down and comes back with the main window.
    help_->FollowMainWindowState();
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const Qt::WindowStates framed = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    // Restored from maximised: the normal size was set before the window had a frame, so the
    // title bar or the status bar would hang off the screen. Fit the frame now that it is known.
    if ((change->oldState() & Qt::WindowMaximized) && !(windowState() & framed))
        QTimer::singleShot(0, this, [this] {
            // Training mode places the window beside the training window itself.
            if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) &&
                !help_->TrainingWindow())
                PositionForm(this, 6);
        });
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // AllowResizing off skips the layout entirely; ContextHelp switches it through the callback
    // given in the constructor.
    if (AllowResizing)
        FireResize();
}

void frmMain::FireResize()
{
    // A minimised window is not laid out.
    if (isMinimized())
        return;
    if (frameGeometry().width() < Px(kMinimumWidth)) {
        // The resize produces its own resize event, which runs the layout at the allowed size, so
        // this pass stops.
        resize(Px(kMinimumWidth), height());
        return;
    }
    if (frameGeometry().height() < Px(kMinimumHeight)) {
        resize(width(), Px(kMinimumHeight));
        return;
    }
    QTabWidget* tabSubrisks = tabs_->TabWidget();
    QWidget* frameRiskDetails = panel_->Frame();
    QWidget* cmdEdit = panel_->EditButton();
    QTabWidget* tabRiskDetails = panel_->TabWidget();
    // The window is drawn once, after the whole layout. Painting is held back rather than the
    // panels hidden: hiding would move the keyboard focus through other controls, and a screen
    // reader would speak each of them.
    const QPointer<QWidget> focused = focusWidget();
    // The previous painting state is restored rather than simply turned on, so a nested call
    // cannot enable painting early.
    const bool painting = updatesEnabled();
    setUpdatesEnabled(false);

    const int sbHeight = Tw(statusBar()->isVisible() ? statusBar()->height() : 0);
    const int W = Tw(client_->width());
    const int H = Tw(client_->height()) + sbHeight; // the status bar lies inside the window's client area
    // The right column is 3495 twips wide, with 80 to spare at the edge. For W = 8000 twips, X =
    // 4425 and the left column L = 4265.
    const int X = W - kRightColumnWidth - 80;
    PlaceTwips(frameRiskDetails, X, 0, kRightColumnWidth, Tw(frameRiskDetails->height()));
    PlaceTwips(cmdEdit, X, kEditButtonTop, Tw(cmdEdit->width()), Tw(cmdEdit->height()));
    const int L = X - 160;
    const int A = H - sbHeight - 0 - 160;
    // The tree frame takes the top half of the available height A, and the tabs begin at A / 2 +
    // 80. With the analysis tabs switched off, the frame takes A + 80 and the tabs are hidden
    // further down.
    int frameHeight = A / 2;
    if (!app_.settings.ViewSubrisks)
        frameHeight = A + 80;
    const int left = 80;
    // A negative left width, from a window narrower than the right column, keeps the frame's
    // current width.
    const int width = L >= 0 ? L : Tw(frameRisks_->width());
    // The find bar, while open, takes the foot of the tree's frame; the frame grows into the
    // analysis tabs' half as far as the bar and a few rows of the tree need (the tabs keep at
    // least their tab row).
    const int barHeight = findBar_->isHidden() ? 0 : Tw(findBar_->heightForWidth(Px(width - 160)) + 4);
    int grown = 0;
    if (barHeight > 0 && app_.settings.ViewSubrisks)
        grown = std::clamp(TreeTop() + barHeight + kMinimumTreeWithFindBar + 80 - frameHeight, 0,
                           std::max(0, A / 2 - kMinimumTabsWithFindBar));
    frameHeight += grown;
    PlaceTwips(frameRisks_, left, 0, width, frameHeight);
    // The tabs lose exactly what the frame gained: they start lower by grown and are shorter by
    // grown.
    PlaceTwips(tabSubrisks, left, A / 2 + 80 + grown, width, A / 2 - grown);
    const int treeHeight = frameHeight - TreeTop() - 80;
    PlaceTwips(tvRisks_, 80, TreeTop(), width - 160, std::max(0, treeHeight - barHeight));
    if (barHeight > 0) {
        // Placed in pixels, 4 pixels below the tree's bottom edge and just as wide as the tree.
        findBar_->setGeometry(tvRisks_->x(), tvRisks_->geometry().bottom() + 1 + 4, tvRisks_->width(),
                              findBar_->heightForWidth(tvRisks_->width()));
    }

    const int LW = width - 160;
    // List height inside the tabs: the tabs' height less the list top and an 80-twip bottom
    // margin. It can go negative, and Layout clamps it for the lists.
    const int LH = A / 2 - grown - tabs_->ListTop() - 80;
    tabs_->Layout(LW, LH);

    // The details tabs are never shorter than 4400 twips, even when the window is shorter. The
    // panel's second argument is the height beyond that minimum, never below zero.
    const int D = std::max(kMinimumDetailsHeight, H - kDetailsTabTop - sbHeight - 80);
    PlaceTwips(tabRiskDetails, X, kDetailsTabTop, kRightColumnWidth, D);
    panel_->Layout(D, D - kMinimumDetailsHeight);
    // Chart legends depend on the chart widths just set, so they are set up again after every
    // layout.
    tabs_->InitialiseCharts();

    tabRiskDetails->show();
    tabSubrisks->setVisible(app_.settings.ViewSubrisks);
    frameRisks_->show();
    frameRiskDetails->show();
    cmdEdit->show();
    setUpdatesEnabled(painting);
    // Hiding the analysis tabs (Options) can still take the focus from a control inside them.
    if (focused && focused != focusWidget() && focused->isVisible() && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- selection

void frmMain::SelectRiskNode(Risk* risk, bool forced)
{
    if (forced) {
        // Clearing the selection and the node in progress lets the early returns in
        // ShowRiskDetails pass for a forced display.
        app_.SelectedRisk = nullptr;
        nodeBeingShown_ = nullptr;
    }
    ShowRiskDetails(risk, forced);
}

void frmMain::ShowRiskDetails(Risk* node, bool forced)
{
    if (!node)
        return;
    const bool autoSelect = app_.settings.AutoSelect;
    // Without force, nothing happens when the risk is already selected, or when autoselect is on
    // and the pointer has left the node.
    if (!forced && app_.IsSelectedRiskKey(node->Key()))
        return;
    if (!forced && autoSelect && !IsMouseStillOverNode(node))
        return;
    // Guards against showing the same node twice. The processEvents calls inside
    // IsMouseStillOverNode can deliver events that call back in here.
    if (nodeBeingShown_ && nodeBeingShown_ == node)
        return;
    nodeBeingShown_ = node;
    ShowStatusMessage(QString());
    history_->EndEditRun(); // typing into the boxes of another risk is another step

    // The tree's node is looked up again by its key in the profile. The risk found there is the
    // one displayed.
    Risk* risk = app_.profile.GetRiskByKey(node->Key());
    if (!risk) {
        app_.prompts.ShowMessage(QStringLiteral("Error: Could not find the risk object with key '") + node->Key() +
                                 u'\'');
        return;
    }
    if (!forced && autoSelect && !IsMouseStillOverNode(node))
        return;
    // The value is cut to a whole number before the panel and the bars use it.
    const int value = int(model_->RiskValue(*risk));
    const int tolerable = risk->TolerableRisk();
    const bool isTop = risk == &app_.profile.RootRisk();
    const bool isLeaf = !risk->HasSubrisks();

    // Raised while the panel is filled, and lowered on both ways out of this block.
    UpdatingPanel = true;
    UpdateMenuStates(*risk, isTop, isLeaf);
    panel_->ShowFirstStage(*risk, value, tolerable, isTop, isLeaf);
    // Checked again between the two stages, so a pointer that has moved on skips the second stage
    // and everything after it.
    if (!forced && autoSelect && !IsMouseStillOverNode(node)) {
        UpdatingPanel = false;
        return;
    }
    panel_->ShowSecondStage(*risk, value, tolerable, isTop, isLeaf);
    UpdatingPanel = false;
    tabs_->ShowSubrisks(*risk);

    app_.SelectedRisk = risk;
    const QModelIndex index = model_->IndexOf(risk);
    if (tvRisks_->currentIndex() != index) {
        // Raised so that OnCurrentChanged ignores this move of the tree's current node.
        settingCurrent_ = true;
        tvRisks_->setCurrentIndex(index);
        settingCurrent_ = false;
    }
    nodeBeingShown_ = nullptr;
}

void frmMain::UpdateMenuStates(const Risk& risk, bool isTop, bool isLeaf)
{
    for (const char* name : {"mnuRiskRename", "mnuRiskDelete", "mnuRiskImport", "mnuRiskCut"})
        Action(name)->setEnabled(!isTop);
    panel_->EnableRiskValueMenu(isLeaf);
    QAction* up = Action("mnuOrderUp");
    QAction* down = Action("mnuOrderDown");
    up->setEnabled(true);
    down->setEnabled(true);
    // From the checks below, position 1 is the first sibling and -1 means no position. For the
    // third of three siblings, Up stays enabled and Down is disabled.
    int siblings = 0;
    const int position = risk.GetIndex(siblings);
    if (position == -1) {
        up->setEnabled(false);
        down->setEnabled(false);
    } else {
        if (position <= 1)
            up->setEnabled(false);
        if (position >= siblings)
            down->setEnabled(false);
    }
}

bool frmMain::IsMouseStillOverNode(const Risk* risk)
{
    // Pending events run first, so the stored pointer position can catch up before it is tested.
    QApplication::processEvents();
    const Risk* under = RiskUnder(treeMouse_);
    // True also when nothing lies under the pointer or no risk is given. Risks are compared by
    // key.
    return !under || !risk || under->Key() == risk->Key();
}

Risk* frmMain::RiskUnder(QPoint viewportPosition) const
{
    return model_->RiskAt(tvRisks_->indexAt(viewportPosition));
}

void frmMain::AutoselectRisk(QPoint position)
{
    Risk* risk = RiskUnder(position);
    if (!risk)
        return;
    // Pending events run before the check, and a risk that is already selected is not shown again.
    QApplication::processEvents();
    if (!app_.IsSelectedRiskKey(risk->Key()))
        SelectRiskNode(risk, false);
}

void frmMain::ShowChildren(Risk* risk)
{
    if (risk)
        ShowChildrenInternal(*risk, true);
}

void frmMain::ShowChildrenInternal(const Risk& risk, bool expanded)
{
    // Every node below is closed, also those under a closed node, which the view remembers.
    tvRisks_->setExpanded(model_->IndexOf(&risk), expanded);
    // A stack replaces recursion. Leaves are skipped because they have no expanded state to clear.
    std::vector<const Risk*> pending;
    for (const auto& child : risk.Subrisks())
        pending.push_back(child.get());
    while (!pending.empty()) {
        const Risk* each = pending.back();
        pending.pop_back();
        if (!each->HasSubrisks())
            continue;
        const QModelIndex index = model_->IndexOf(each);
        if (tvRisks_->isExpanded(index))
            tvRisks_->setExpanded(index, false);
        for (const auto& child : each->Subrisks())
            pending.push_back(child.get());
    }
}

void frmMain::ShowSubrisksOfSelected()
{
    if (app_.SelectedRisk)
        ShowChildren(app_.SelectedRisk);
}

void frmMain::SelectRiskFromList(QTreeWidget* list)
{
    const QTreeWidgetItem* row = list->currentItem();
    if (!row)
        return;
    // The row's key was stored on column 0 by SubriskTabs. A key with no risk in the profile does
    // nothing.
    Risk* risk = app_.profile.GetRiskByKey(row->data(0, Qt::UserRole).toString());
    if (!risk)
        return;
    tvRisks_->scrollTo(model_->IndexOf(risk));
    QApplication::processEvents();
    // Not forced, so a double click on the risk already selected changes nothing.
    SelectRiskNode(risk, false);
    QApplication::processEvents();
}

void frmMain::ShowPopupMenu(Qt::MouseButton button, QMenu* menu)
{
    if (button == Qt::RightButton)
        menu->exec(QCursor::pos());
}

void frmMain::OnTreeCollapsed(const QModelIndex& index)
{
    // A collapsed branch that held the selection moves the selection to the collapsed node.
    Risk* collapsed = model_->RiskAt(index);
    // Walks up from the selected risk. Only a strict ancestor counts, so collapsing the selected
    // node itself leaves the current node where it is.
    for (const Risk* each = app_.SelectedRisk; each && collapsed; each = each->Parent()) {
        if (each == collapsed && each != app_.SelectedRisk) {
            settingCurrent_ = true;
            tvRisks_->setCurrentIndex(index);
            settingCurrent_ = false;
            break;
        }
    }
    // Whatever is current after the collapse is shown; it is not forced, so an unchanged selection
    // stays as it is.
    SelectRiskNode(model_->RiskAt(tvRisks_->currentIndex()), false);
}

void frmMain::OnCurrentChanged(const QModelIndex& current)
{
    // The keyboard moved the selection: shown as a click would show it.
    if (settingCurrent_ || mouseInTree_)
        return;
    if (Risk* risk = model_->RiskAt(current))
        SelectRiskNode(risk, true);
}

bool frmMain::focusNextPrevChild(bool next)
{
    return MoveFocusWithinWindow(this, next);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tvRisks_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            mouseInTree_ = true;
            StoreMousePosition(mouse->position().toPoint());
            // A right click selects the node under the pointer and opens the risk menu. The event
            // is consumed, so the view does not act on the press itself.
            if (mouse->button() == Qt::RightButton) {
                Risk* risk = RiskUnder(mouse->position().toPoint());
                mouseInTree_ = false;
                if (risk) {
                    SelectRiskNode(risk, false);
                    ShowPopupMenu(Qt::RightButton, mnuRisk_);
                }
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            mouseInTree_ = false; // the press has already moved the current node
            // A press on one node and a release on another moves the tree's selection without a
            // click: show what the tree shows, as a click would.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    Risk* current = model_->RiskAt(tvRisks_->currentIndex());
                    // Queued so that it runs after the view has finished the release. mouseInTree_
                    // is checked again in case a new press came first.
                    if (current && current != app_.SelectedRisk && !mouseInTree_)
                        SelectRiskNode(current, true);
                },
                Qt::QueuedConnection);
            break;
        default:
            break;
        }
    } else if (watched == tvRisks_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true; // Enter does nothing in the tree
        } else if (event->type() == QEvent::KeyRelease) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            // Delete acts on release, and only once per key stroke, because auto-repeats are
            // ignored.
            if (keyEvent->key() == Qt::Key_Delete && !keyEvent->isAutoRepeat()) {
                commands_->DeleteSelectedRisk(false);
                return true;
            }
            // Keypad asterisk only scrolls the current node into view, and the event goes no
            // further.
            if (keyEvent->key() == Qt::Key_Asterisk && (keyEvent->modifiers() & Qt::KeypadModifier)) {
                tvRisks_->scrollTo(tvRisks_->currentIndex());
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- shared display routines

void frmMain::ShowStatusMessage(const QString& text)
{
    // Text is replaced only when it differs.
    if (statusText_->text() != text)
        statusText_->setText(text);
    // Shown at once, also in the middle of a long operation; user input waits for its turn.
    statusText_->repaint();
}

void frmMain::ShowNewProfile()
{
    // Both are cleared before the model is reset, so nothing refers to risks of the old profile.
    // Then the root is shown, forced.
    app_.SelectedRisk = nullptr;
    nodeBeingShown_ = nullptr;
    model_->ResetProfile();
    SelectRiskNode(&app_.profile.RootRisk(), true);
}

void frmMain::StartAutosave()
{
    tmrAutosave_->start();
}

void frmMain::RefreshRiskPath(const Risk& risk)
{
    model_->RefreshRiskPath(risk);
    // The root has no parent, so no weight percentage is shown for it.
    if (risk.Parent())
        panel_->ShowWeightPercentage(risk);
    panel_->ShowRiskBars(int(model_->RiskValue(risk)), risk.TolerableRisk());
}

// ---------------------------------------------------------------- what the history's steps ask

void frmMain::ShowTouchedRisk(Risk& risk)
{
    RefreshRiskPath(risk);
    tvRisks_->scrollTo(model_->IndexOf(&risk));
    // Forced, so the panel shows the risk's new values even when it is already selected.
    SelectRiskNode(&risk, true);
}

void frmMain::CollapseRisk(const Risk& risk)
{
    tvRisks_->collapse(model_->IndexOf(&risk));
}

void frmMain::ShowStaffChange()
{
    panel_->PopulateEmployeesDropdown();
    // Forced, so the selected risk's panel is redrawn with the new staff list.
    if (app_.SelectedRisk)
        SelectRiskNode(app_.SelectedRisk, true);
}

} // namespace qrv
