/*
 * Shows how the selected risk's value and tolerable level moved across the stored versions of the
 * open profile's file. The file's history is read once into a FileHistory that the window keeps
 * for its whole life. ShowHistoryWindow reads that history, makes a non-modal, self-deleting
 * window as a child of the main window and ties ShowRisk to the main window's selection. ShowRisk
 * turns the versions into chart points and calls FillList for the table. A row chosen in the table
 * goes to CompareWithVersion, which loads that version into a separate Profile and opens
 * frmCompare against the open profile.
 */
#include "frmHistory.h"

#include "AnalysisLists.h"
#include "HistoryChart.h"
#include "analysis/ProfileDiff.h"
#include "frmCompare.h"
#include "model/Profile.h"
#include "model/Risk.h"
#include "profile/SaveFile.h"
#include "report/ReportFiles.h"
#include "state/AppContext.h"
#include "util/Dates.h"
#include "util/Twips.h"
#include "util/UserPrompts.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"
#include "util/WindowPlacement.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <new>

namespace qrv {

namespace {

// The order matches the headings given to AddAnalysisList, so each value also serves as a column
// number.
enum Column { Version, Date, Value, Tolerable, Risks, Changes, Subject };

// Holds a row's index into history_.versions, so a row still finds its version after the list has
// been re-sorted.
constexpr int VersionRole = Qt::UserRole + 2;

// The names of a risk from the top risk down.
QStringList NamesOf(const Risk& risk)
{
    // Walks the parent chain and prepends each name. A risk Labour under Cost under the top risk
    // Project gives Project, Cost, Labour. RiskIndex uses this path to find the same risk in every
    // version.
    QStringList names;
    for (const Risk* each = &risk; each; each = each->Parent())
        names.prepend(each->Name());
    return names;
}

QString Percent(const std::optional<int>& value)
{
    // An empty value shows as a dash; 40 shows as 40%.
    return value ? QString::number(*value) + u'%' : QStringLiteral("-");
}

// Restores the cursor however the reading ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

frmHistory::frmHistory(AppContext& app, FileHistory history, const QString& filePath,
                       std::function<void(Risk*)> selectRisk, QWidget* parent)
    : QDialog(parent), app_(app), history_(std::move(history)), filePath_(filePath), selectRisk_(std::move(selectRisk))
{
    MakeFixedDialog(this, QStringLiteral("frmHistory"),
                    QStringLiteral("History of '") + QFileInfo(filePath_).fileName() + u'\'', 12600, 9000);
    // The window deletes itself when closed and is non-modal, so the main window stays usable
    // beside it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    // The chart with its heading and description: what Print and Save Picture take.
    chartPanel_ = new QWidget(this);
    chartPanel_->setObjectName(QStringLiteral("frameChart"));
    PlaceTwips(chartPanel_, 120, 120, 12360, 5160);
    lblRisk_ = AddLabel(chartPanel_, QStringLiteral("lblRisk"), QString(), {0, 0, 12360, 255});
    lblRisk_->setTextFormat(Qt::PlainText);
    QFont bold = lblRisk_->font();
    bold.setBold(true);
    lblRisk_->setFont(bold);
    chart_ = new HistoryChart(chartPanel_);
    PlaceTwips(chart_, 0, 300, 12360, 4500);
    lblTrend_ = AddLabel(chartPanel_, QStringLiteral("lblTrend"), QString(), {0, 4880, 12360, 255});
    lblTrend_->setTextFormat(Qt::PlainText);

    lblWarning_ = AddLabel(this, QStringLiteral("lblWarning"), QString(), {120, 5340, 12360, 255});
    lblWarning_->setTextFormat(Qt::PlainText);
    lblWarning_->setText(OneLineText(history_.warning));
    lblWarning_->setToolTip(PlainToolTip(history_.warning));
    lblWarning_->setVisible(!history_.warning.isEmpty());

    lvVersions_ = AddAnalysisList(this, QStringLiteral("lvVersions"), {120, 5640, 12360, 2580},
                                  {QStringLiteral("Version"), QStringLiteral("Date"), QStringLiteral("Value"),
                                   QStringLiteral("Tolerable"), QStringLiteral("Risks"), QStringLiteral("Changes"),
                                   QStringLiteral("Subject")},
                                  {1500, 1200, 900, 1050, 900, 1050, 5760});
    lvVersions_->setAccessibleName(QStringLiteral("Versions"));
    // Newest first until a heading is clicked.
    lvVersions_->setSortingEnabled(false);
    lvVersions_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // The version comes from VersionRole rather than from the row's position, because sorting
    // moves rows.
    ChooseRowByDoubleClickOrEnter(lvVersions_, [this](const QModelIndex& row) {
        const QTreeWidgetItem* item = lvVersions_->itemFromIndex(row);
        if (item)
            CompareWithVersion(size_t(item->data(0, VersionRole).toULongLong()));
    });

    cmdPrint_ = AddButton(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print..."), {120, 8400, 1695, 420});
    connect(cmdPrint_, &QPushButton::clicked, this, &frmHistory::PrintChart);
    cmdSavePicture_ =
        AddButton(this, QStringLiteral("cmdSavePicture"), QStringLiteral("Save Pict&ure..."), {1935, 8400, 1935, 420});
    connect(cmdSavePicture_, &QPushButton::clicked, this, &frmHistory::SavePicture);
    cmdClose_ = AddButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), {10785, 8400, 1695, 420});
    cmdClose_->setDefault(true);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
    // Arrows and Enter go to the versions from the start.
    lvVersions_->setFocus();
}

void frmHistory::ShowRisk(const Risk* risk)
{
    // Another profile was opened meanwhile: this history is not its.
    if (app_.profile.CurrentProfileFile != filePath_) {
        // The stored path no longer matches the open profile. Closing here also ends the window's
        // life through WA_DeleteOnClose.
        close();
        return;
    }
    if (!risk)
        risk = &app_.profile.RootRisk();
    // The risk is looked up by its chain of names, so one index serves Value and Tolerable for
    // every version.
    const int index = history_.RiskIndex(NamesOf(*risk));
    lblRisk_->setText(risk->FullName());
    std::vector<HistoryPoint> points;
    points.reserve(history_.versions.size());
    // Oldest first; the working copy comes last even when its file's date is older.
    qint64 latest = 0;
    // Walks history_.versions from its last entry down to index 0, the entry the list shows first,
    // which gives the chart oldest-to-newest order. latest holds the newest time seen so far. A
    // working copy whose date is not after it is moved to one minute past: with the last commit at
    // 10:00 and the working copy dated 9:30, it is plotted at 10:01.
    for (size_t v = history_.versions.size(); v-- > 0;) {
        const HistoryVersion& version = history_.versions[v];
        HistoryPoint point;
        point.when = version.when;
        if (version.IsWorkingCopy() && point.when.toMSecsSinceEpoch() <= latest)
            point.when = QDateTime::fromMSecsSinceEpoch(latest + 60000);
        latest = std::max(latest, point.when.toMSecsSinceEpoch());
        point.value = history_.Value(v, index);
        point.tolerable = history_.Tolerable(v, index);
        points.push_back(point);
    }
    chart_->SetPoints(points);
    lblTrend_->setText(HistoryChart::Describe(points));
    FillList(index);
}

void frmHistory::FillList(int risk)
{
    // The current row is remembered by its Version text (short commit or working copy), so the
    // same version stays current after the refill. When nothing matches, the top row is chosen
    // instead.
    const QString current = lvVersions_->currentItem() ? lvVersions_->currentItem()->text(Version) : QString();
    // Sorting is off while rows are cleared and added, so they are not re-sorted one by one. It is
    // turned back on once all rows are in.
    lvVersions_->setSortingEnabled(false);
    lvVersions_->clear();
    QList<QTreeWidgetItem*> items;
    QTreeWidgetItem* select = nullptr;
    for (size_t v = 0; v < history_.versions.size(); ++v) {
        const HistoryVersion& version = history_.versions[v];
        auto* item = new AnalysisItem();
        item->setData(0, VersionRole, qulonglong(v));
        // Each column keeps a numeric sort key beside its text, so dates sort by time and
        // percentages by number rather than as strings.
        item->setData(Version, SortRole, double(v));
        item->setText(Version, version.IsWorkingCopy() ? QStringLiteral("working copy") : version.ShortCommit());
        item->setToolTip(Version, version.IsWorkingCopy() ? QStringLiteral("Not committed yet") : version.commit);
        item->setText(Date, FormatDate(version.when.date()));
        item->setData(Date, SortRole, double(version.when.toMSecsSinceEpoch()));
        const auto value = history_.Value(v, risk);
        const auto tolerable = history_.Tolerable(v, risk);
        item->setText(Value, Percent(value));
        // A missing value sorts as -1, below any real percentage including 0.
        item->setData(Value, SortRole, double(value.value_or(-1)));
        item->setText(Tolerable, Percent(tolerable));
        item->setData(Tolerable, SortRole, double(tolerable.value_or(-1)));
        item->setText(Risks, QString::number(version.risks));
        item->setData(Risks, SortRole, double(version.risks));
        // Changes stays blank when the version has no count.
        item->setText(Changes, version.changes ? QString::number(*version.changes) : QString());
        item->setData(Changes, SortRole, double(version.changes.value_or(-1)));
        item->setText(Subject, OneLineText(version.subject));
        // The author, when known, goes on a second line of the tooltip.
        item->setToolTip(Subject, PlainToolTip(version.author.isEmpty() ? version.subject
                                                                         : version.subject + u'\n' + version.author));
        for (const int column : {Value, Tolerable, Risks, Changes})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        if (item->text(Version) == current)
            select = item;
        items.append(item);
    }
    lvVersions_->addTopLevelItems(items);
    lvVersions_->setSortingEnabled(true);
    FitAnalysisColumns(lvVersions_, Subject, 0.2);
    lvVersions_->setCurrentItem(select ? select : lvVersions_->topLevelItem(0));
}

void frmHistory::CompareWithVersion(size_t index)
{
    // An index past the end of the versions is ignored.
    if (index >= history_.versions.size())
        return;
    const HistoryVersion& version = history_.versions[index];
    try {
        // The version is read from memory: no file is made for it.
        Profile other;
        if (const QString error = LoadHistoryVersion(version, filePath_, app_.paths.StartupDirectory(), other);
            !error.isEmpty()) {
            app_.prompts.ShowMessage(error);
            return;
        }
        const ProfileDiff diff = CompareProfiles(other, app_.profile);
        const QString name =
            QFileInfo(filePath_).fileName() + (version.IsWorkingCopy() ? QStringLiteral(" (working copy)")
                                                                       : QStringLiteral(" at ") + version.ShortCommit());
        // frmCompare runs modally while other lives in this stack frame. It gets selectRisk_ so it
        // can reach the main window's selection.
        frmCompare window(app_, diff, name, selectRisk_, this);
        PositionForm(&window, 5);
        window.exec();
    } catch (const std::bad_alloc&) {
        app_.prompts.ShowMessage(QStringLiteral("There is not enough memory to compare the profiles. The profile is unchanged."));
    }
}

void frmHistory::PrintChart()
{
    // The whole chart panel is printed, so the risk's name and the trend line come out with the
    // chart.
    if (const QString error = app_.prompts.PrintWindow(*chartPanel_); !error.isEmpty())
        app_.prompts.ShowMessage(error);
}

void frmHistory::SavePicture()
{
    // The suggested name sits beside the profile. Only the last suffix is dropped:
    // /work/plan.v2.dat gives /work/plan.v2 history.png.
    const QString initial = QFileInfo(filePath_).absolutePath() + u'/' + QFileInfo(filePath_).completeBaseName() +
                            QStringLiteral(" history.png");
    const QString path = app_.prompts.ShowSaveFileDialog(QStringLiteral("Save Picture"), initial,
                                                         QStringLiteral("PNG Pictures (*.png)|*.png"), 1);
    if (path.isEmpty())
        return;
    // Saving over the open profile's own file is refused.
    if (IsSameFile(path, app_.profile.CurrentProfileFile)) {
        app_.prompts.ShowMessage(OpenProfileFileMessage(path));
        return;
    }
    // The picture is encoded into memory first, so a failed grab or encoding never touches the
    // file. Only finished bytes reach WriteFileAtomically.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !chartPanel_->grab().save(&buffer, "PNG")) {
        app_.prompts.ShowMessage(QStringLiteral("The picture could not be made"));
        return;
    }
    if (const QString error = WriteFileAtomically(path, bytes); !error.isEmpty())
        app_.prompts.ShowMessage(error);
}

frmHistory* ShowHistoryWindow(AppContext& app, QItemSelectionModel* selection, std::function<void(Risk*)> selectRisk,
                              QWidget* parent)
{
    // The path is taken up front. The window keeps it so ShowRisk can notice later that another
    // profile has been opened.
    const QString filePath = app.profile.CurrentProfileFile;
    // Chosen again: read again (the file may have been saved or committed since).
    if (parent) {
        // An earlier History window that is a direct child of parent is closed and deleted. At
        // most one stays, and its history is always read afresh.
        if (auto* open = parent->findChild<frmHistory*>(QString(), Qt::FindDirectChildrenOnly)) {
            open->close();
            delete open;
        }
    }
    // When WhyNoHistory gives a reason, it is shown and no window is made.
    if (const QString why = WhyNoHistory(filePath); !why.isEmpty()) {
        app.prompts.ShowMessage(why);
        return nullptr;
    }
    FileHistory history;
    QString error;
    try {
        const WaitCursor wait;
        error = ReadFileHistory(filePath, app.paths.StartupDirectory(), history);
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("Error: Out of memory");
    }
    if (!error.isEmpty()) {
        app.prompts.ShowMessage(error);
        return nullptr;
    }
    // The window is made as a child of parent, so the next call's findChild finds it. The history
    // is moved in, not read again.
    auto* window = new frmHistory(app, std::move(history), filePath, std::move(selectRisk), parent);
    window->ShowRisk(app.SelectedRisk);
    // window is the connection's context, so deleting it on close also removes the connection. app
    // is captured by reference and must outlive the window.
    if (selection) {
        // Queued: the main window has the new risk in hand only once its own handler has run.
        QObject::connect(
            selection, &QItemSelectionModel::currentChanged, window, [window, &app] { window->ShowRisk(app.SelectedRisk); },
            Qt::QueuedConnection);
    }
    PositionForm(window, 5);
    window->show();
    return window;
}

void AddHistoryMenuEntry(QMenu* menu, AppContext& app, QItemSelectionModel* selection,
                         std::function<void(Risk*)> selectRisk, QWidget* parent)
{
    // The action belongs to the menu. Its trigger uses parent as context, and selectRisk is copied
    // into the lambda because the argument ends with this call.
    auto* action = new QAction(QStringLiteral("&History..."), menu);
    action->setObjectName(QStringLiteral("mnuFileHistory"));
    menu->addAction(action);
    // Tooltips are turned on for the menu, so the reason a disabled entry gives can be read.
    menu->setToolTipsVisible(true);
    QObject::connect(action, &QAction::triggered, parent,
                     [&app, selection, selectRisk, parent] { ShowHistoryWindow(app, selection, selectRisk, parent); });
    // Enables the entry only when WhyNoHistory returns nothing. The tooltip then holds either a
    // description or that reason.
    const auto update = [&app, action] {
        const QString why = WhyNoHistory(app.profile.CurrentProfileFile);
        action->setEnabled(why.isEmpty());
        action->setToolTip(why.isEmpty() ? QStringLiteral("The selected risk's value over the versions of the profile in git")
                                         : why);
    };
    QObject::connect(menu, &QMenu::aboutToShow, action, update);
    // Runs once now as well, so the entry's state is right before the menu first opens.
    update();
}

} // namespace qrv
