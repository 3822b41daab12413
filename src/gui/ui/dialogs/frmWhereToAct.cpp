/*
 * Builds the Where to Act window and fills its list from a fresh ranking of the open profile. The
 * constructor lays the controls out in twips, wires the box and buttons to Refresh, and calls
 * Refresh once so the window opens already filled. Refresh wraps FillList so that running out of
 * memory leaves an empty list and a message. FillList evaluates the root risk, asks RankActions
 * for rows using the branches box and today's date, turns each row into a sortable item and writes
 * the summary line. ShowWhereToAct runs the window modally, restoring and then saving its size in
 * a static that lasts for the run.
 */
#include "frmWhereToAct.h"

#include "analysis/WhereToAct.h"
#include "AnalysisLists.h"
#include "edit/RiskEditRoutines.h"
#include "model/RiskEvaluation.h"
#include "state/AppContext.h"
#include "util/NumberText.h"
#include "util/Twips.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"
#include "util/WindowPlacement.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include <new>

namespace qrv {

namespace {

// Column indexes in the same order as the headers passed to AddAnalysisList. The set calls and the
// alignment loop index by these, so a new column must take the same position in both lists.
enum Column { Rank, RiskName, Points, Value, Tolerable, Manager, DueDate, Overdue, Left, PerThousand };

// As the Summary window writes amounts: "£-100".
QString Money(const QString& symbol, double amount)
{
    return symbol + MoneyText(amount);
}

// Designed size in twips. The constructor makes it the minimum size, so the window can grow but
// never shrinks below its designed layout.
constexpr int kWidth = 16200;
constexpr int kHeight = 6900;

// The size the window had when last closed, for the rest of the run.
QSize& RememberedSize()
{
    // Starts as an invalid QSize, so the first opening in a run keeps the designed size.
    static QSize size;
    return size;
}

} // namespace

frmWhereToAct::frmWhereToAct(AppContext& app, std::function<void(Risk*)> selectRisk, QWidget* parent)
    : QDialog(parent), app_(app), selectRisk_(std::move(selectRisk))
{
    MakeFixedDialog(this, QStringLiteral("frmWhereToAct"), QStringLiteral("Where to Act"), kWidth, kHeight);
    // A long risk name needs room: the window grows from its designed size.
    setWindowFlags(FixedDialogFlags | Qt::WindowMaximizeButtonHint);
    setMinimumSize(Px(kWidth), Px(kHeight));
    // Lifting the maximum and adding a size grip lets the user drag the window larger than its
    // designed size.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);

    lblSummary_ = AddLabel(this, QStringLiteral("lblSummary"), QString(), {120, 120, 15960, 255});
    lvActions_ = AddAnalysisList(
        this, QStringLiteral("lvActions"), {120, 480, 15960, 5700},
        {QStringLiteral("Rank"), QStringLiteral("Risk"), QStringLiteral("Points Removed"), QStringLiteral("Value"),
         QStringLiteral("Tolerable"), QStringLiteral("Primary Manager"), QStringLiteral("Due Date"),
         QStringLiteral("Overdue"), QStringLiteral("Left to Spend"), QStringLiteral("Points per 1,000 Left")},
        {780, 5250, 1470, 700, 930, 1700, 1100, 800, 1230, 1800});
    // Sorting is on so a header click sorts. Each item sorts by the value stored under SortRole in
    // FillList, not by its text.
    lvActions_->setSortingEnabled(true);
    ChooseRowByDoubleClickOrEnter(lvActions_,
                                  [this](const QModelIndex& row) { SelectRiskOfItem(lvActions_->itemFromIndex(row)); });

    chkBranches_ = AddCheckBox(this, QStringLiteral("chkBranches"),
                               QStringLiteral("Include &branches (treating a whole branch)"), {120, 6345, 5000, 315});
    connect(chkBranches_, &QCheckBox::toggled, this, [this] { Refresh(); });
    cmdRefresh_ = AddButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh"), {12600, 6300, 1695, 420});
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { Refresh(); });
    cmdClose_ = AddButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), {14385, 6300, 1695, 420});
    cmdClose_->setDefault(true);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);

    Refresh();
}

void frmWhereToAct::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Positions are worked out in twips, like the constructor's. At the designed 16200 by 6900,
    // the list comes out 15960 by 5700 at 120,480, and the buttons sit at 12600 and 14385, 6300
    // down, matching the constructor's places.
    const int width = Tw(this->width());
    const int height = Tw(this->height());
    PlaceTwips(lblSummary_, 120, 120, width - 240, 255);
    PlaceTwips(lvActions_, 120, 480, width - 240, height - 1200);
    PlaceTwips(chkBranches_, 120, height - 555, 5000, 315);
    PlaceTwips(cmdRefresh_, width - 3600, height - 600, 1695, 420);
    PlaceTwips(cmdClose_, width - 1815, height - 600, 1695, 420);
}

void frmWhereToAct::Refresh()
{
    // Only reads the profile: when the memory runs out, the window says so and nothing changed.
    try {
        FillList();
    } catch (const std::bad_alloc&) {
        // An exception partway through FillList leaves sorting switched off. Clearing the list and
        // switching sorting back on puts it in its normal empty state.
        lvActions_->clear();
        lvActions_->setSortingEnabled(true);
        lblSummary_->setText(QStringLiteral("There is not enough memory to rank the risks of this profile. The profile is unchanged."));
    }
}

void frmWhereToAct::FillList()
{
    const Risk& root = app_.profile.RootRisk();
    const RiskEvaluation evaluation(root);
    ActionOptions options;
    options.branches = IsChecked(chkBranches_);
    options.today = app_.clock.Today();
    // The branches box decides which risks RankActions ranks. The summary's word, "risks" or
    // "leaves", follows the same flag.
    const std::vector<ActionRow> rows = RankActions(evaluation, options);
    const QString& symbol = app_.settings.CurrencySymbol;

    // Sorting is off while the list is cleared and refilled. Its order is then set once by
    // sortByColumn below.
    lvActions_->setSortingEnabled(false);
    lvActions_->clear();
    QList<QTreeWidgetItem*> items;
    // Rows made before the memory ran out are not the list's yet.
    auto dropItems = qScopeGuard([&items] { qDeleteAll(items); });
    items.reserve(qsizetype(rows.size()));
    for (const ActionRow& row : rows) {
        const Risk& risk = *row.risk;
        auto* item = new AnalysisItem();
        // Shows `text`. When a number is given, it also stores the number under SortRole, so the
        // column sorts by value: 10 comes after 9, not after 1.
        auto set = [item](Column column, const QString& text, const QVariant& number = {}) {
            item->setText(column, text);
            if (number.isValid())
                item->setData(column, SortRole, number);
        };
        set(Rank, QString::number(row.rank), row.rank);
        set(RiskName, risk.FullName());
        item->setToolTip(RiskName, PlainToolTip(item->text(RiskName)));
        set(Points, NumberToText(row.pointsRemoved), row.pointsRemoved);
        set(Value, NumberToText(row.value) + u'%', row.value);
        set(Tolerable, QString::number(risk.TolerableRisk()) + u'%', int(risk.TolerableRisk()));
        set(Manager, ManagerShown(app_, risk.Manager(1)));
        QDate due;
        set(DueDate, risk.GetDueDate(), ParseDate(risk.GetDueDate(), due) ? QVariant(due.toJulianDay()) : QVariant(0));
        set(Overdue, row.overdue ? QStringLiteral("Yes") : QString(), int(row.overdue));
        set(Left, Money(symbol, row.amountLeft), row.amountLeft);
        // No amount left sorts below every ratio.
        set(PerThousand, row.pointsPer1000Left ? QString::number(*row.pointsPer1000Left, 'f', 2) : QString(),
            row.pointsPer1000Left ? *row.pointsPer1000Left : -1.0);
        // Numeric columns are right-aligned so their digits line up.
        for (int column : {Rank, Points, Value, Tolerable, Overdue, Left, PerThousand})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // Column 0 carries the risk's key under RiskKeyRole. RiskOfItem is later handed the item
        // itself.
        item->setData(0, RiskKeyRole, risk.Key());
        items.append(item);
    }
    lvActions_->addTopLevelItems(items);
    dropItems.dismiss();
    lvActions_->setSortingEnabled(true);
    // Sorting by Rank restores ranked order after every refresh, even if the user had sorted by
    // another column.
    lvActions_->sortByColumn(Rank, Qt::AscendingOrder);
    FitAnalysisColumns(lvActions_, RiskName);
    // An empty list has no first row to select.
    if (!items.isEmpty())
        lvActions_->setCurrentItem(lvActions_->topLevelItem(0));

    // The root's value is read from the evaluation's first row. The count is the number of ranked
    // rows.
    const QString what = options.branches ? QStringLiteral("risks") : QStringLiteral("leaves");
    lblSummary_->setText(
        QStringLiteral("%1 is at %2%. %3 %4 with a value above 0, most points removed first; double-click one or "
                       "press Enter to select it.")
            .arg(root.Name(), NumberToText(evaluation.Rows().front().value), QString::number(rows.size()), what));
}

void frmWhereToAct::SelectRiskOfItem(QTreeWidgetItem* item)
{
    // The callback runs only when RiskOfItem yields a risk; a null result does nothing.
    if (Risk* risk = RiskOfItem(app_, item))
        selectRisk_(risk);
}

void ShowWhereToAct(AppContext& app, std::function<void(Risk*)> selectRisk, QWidget* parent)
{
    // The window lives only for this modal run. Its size is copied into the static after exec
    // returns, before the window is destroyed.
    frmWhereToAct window(app, std::move(selectRisk), parent);
    if (RememberedSize().isValid())
        window.resize(RememberedSize());
    PositionForm(&window, 5);
    window.exec();
    RememberedSize() = window.size();
}

} // namespace qrv
