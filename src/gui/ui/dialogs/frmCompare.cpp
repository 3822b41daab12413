/*
 * Compares another profile file with the open one and lists the differences, the file's side as
 * "Old" and the open profile's as "New". ShowCompareWith asks for the file and loads it into a
 * separate Profile. It then builds a ProfileDiff and shows the dialog modally. The dialog turns
 * each structural change and each value change into a row. A row keeps the key of its risk in the
 * open profile, so double-click or Enter passes that risk to the caller's selectRisk callback.
 */
#include "frmCompare.h"

#include "AnalysisLists.h"
#include "analysis/ProfileDiff.h"
#include "model/Profile.h"
#include "model/Risk.h"
#include "profile/ProfileLoader.h"
#include "state/AppContext.h"
#include "util/FileFilters.h"
#include "util/Files.h"
#include "util/UserPrompts.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"
#include "util/WindowPlacement.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <new>

namespace qrv {

namespace {

// The column indexes, in the same order as the headings given to the list.
enum Column { RiskName, What, Old, New };

const QString kArrow = QStringLiteral(" \u2192 ");

} // namespace

// The diff is read only while the rows are built; just the callback is kept.
frmCompare::frmCompare(AppContext& app, const ProfileDiff& diff, const QString& otherPath,
                       std::function<void(Risk*)> selectRisk, QWidget* parent)
    : QDialog(parent), app_(app), selectRisk_(std::move(selectRisk))
{
    MakeFixedDialog(this, QStringLiteral("frmCompare"), QStringLiteral("Compare With"), 12600, 6900);

    lblValue_ = AddLabel(this, QStringLiteral("lblValue"),
                         QStringLiteral("Top risk value: %1%").arg(diff.oldTopValue) + kArrow +
                             QStringLiteral("%1%").arg(diff.newTopValue),
                         {120, 120, 12360, 255});
    QFont bold = lblValue_->font();
    bold.setBold(true);
    lblValue_->setFont(bold);
    // For example, one change gives "1 change from 'name' to the open profile; double-click one or
    // press Enter to select its risk.", and none gives "No changes from 'name' to the open
    // profile."
    const qsizetype count = qsizetype(diff.changes.size());
    lblSummary_ = AddLabel(
        this, QStringLiteral("lblSummary"),
        (count == 0 ? QStringLiteral("No changes")
                    : QString::number(count) + (count == 1 ? QStringLiteral(" change") : QStringLiteral(" changes"))) +
            QStringLiteral(" from '") + QFileInfo(otherPath).fileName() +
            (count == 0 ? QStringLiteral("' to the open profile.")
                        : QStringLiteral("' to the open profile; double-click one or press Enter to select its risk.")),
        {120, 420, 12360, 255});
    // The label shows only the file name; the tooltip holds the full path.
    lblSummary_->setToolTip(PlainToolTip(otherPath));
    lvChanges_ = AddAnalysisList(this, QStringLiteral("lvChanges"), {120, 780, 12360, 5400},
                                 {QStringLiteral("Risk"), QStringLiteral("What Changed"), QStringLiteral("Old"),
                                  QStringLiteral("New")},
                                 {5400, 1800, 2580, 2580});
    lvChanges_->setAccessibleName(QStringLiteral("Changes"));
    // Sorting stays off while the rows are added, so they keep the diff's order.
    lvChanges_->setSortingEnabled(false);

    QList<QTreeWidgetItem*> items;
    // Tooltips repeat the texts that a narrow column may cut. A risk key is stored only when the
    // change has a risk in the open profile; other rows have no key to look up.
    auto add = [&](const QString& risk, const QString& what, const QString& oldValue, const QString& newValue,
                   const Risk* inOpenProfile) {
        auto* item = new AnalysisItem();
        item->setText(RiskName, risk);
        item->setToolTip(RiskName, PlainToolTip(risk));
        item->setText(What, what);
        item->setText(Old, oldValue);
        item->setToolTip(Old, PlainToolTip(oldValue));
        item->setText(New, newValue);
        item->setToolTip(New, PlainToolTip(newValue));
        if (inOpenProfile)
            item->setData(0, RiskKeyRole, inOpenProfile->Key());
        items.append(item);
    };
    for (const ProfileChange& change : diff.changes) {
        QString oldValue = change.oldValue;
        QString newValue = change.newValue;
        // An added or removed branch shows its risk count on the side where it exists; for
        // example, 3 risks reads "3 risks" under New for an addition.
        if (change.kind == ChangeKind::Added)
            newValue = QString::number(change.risks) + (change.risks == 1 ? QStringLiteral(" risk") : QStringLiteral(" risks"));
        else if (change.kind == ChangeKind::Removed)
            oldValue = QString::number(change.risks) + (change.risks == 1 ? QStringLiteral(" risk") : QStringLiteral(" risks"));
        add(change.risk, ChangeKindName(change.kind), oldValue, newValue, change.newRisk);
    }
    // Value changes follow all structural changes, each marked "value" in the second column.
    for (const ValueChange& value : diff.values)
        add(value.risk, QStringLiteral("value"), QStringLiteral("%1%").arg(value.oldValue),
            QStringLiteral("%1%").arg(value.newValue), value.newRisk);
    lvChanges_->addTopLevelItems(items);
    // In display order until a heading is clicked; equal texts keep that order then.
    lvChanges_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    lvChanges_->setSortingEnabled(true);
    FitAnalysisColumns(lvChanges_, RiskName, 0.3);
    // The first row is made current so the keyboard starts on a row.
    if (!items.isEmpty())
        lvChanges_->setCurrentItem(lvChanges_->topLevelItem(0));
    ChooseRowByDoubleClickOrEnter(lvChanges_,
                                  [this](const QModelIndex& row) { SelectRiskOfItem(lvChanges_->itemFromIndex(row)); });

    cmdClose_ = AddButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), {10785, 6300, 1695, 420});
    cmdClose_->setDefault(true);
    // Close rejects the dialog; its result is not used.
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
}

void frmCompare::SelectRiskOfItem(QTreeWidgetItem* item)
{
    // A row without a risk in the open profile does nothing.
    if (Risk* risk = RiskOfItem(app_, item))
        selectRisk_(risk);
}

void ShowCompareWith(AppContext& app, const QString& initialPath, std::function<void(Risk*)> selectRisk,
                     QWidget* parent)
{
    // The other version of a profile usually lies beside it (a copy, a backup, a checkout).
    const QString& current = app.profile.CurrentProfileFile;
    // Starts in the open profile's folder when it has a file, otherwise in initialPath.
    const QString start = current.isEmpty() ? initialPath : QFileInfo(current).absolutePath();
    const QString path = app.prompts.ShowOpenFileDialog(QStringLiteral("Compare With"), start, ProfileFileFilter, 1);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // The file is loaded into its own Profile, so when loading or comparing fails or runs out of
    // memory, the open profile stays as it was.
    try {
        Profile other;
        other.Reset();
        other.CurrentProfileFile = QFileInfo(path).absoluteFilePath();
        LoadEnvironment env;
        env.AppPath = app.paths.StartupDirectory();
        const QString error = LoadProfileFile(other, other.CurrentProfileFile, nullptr, env);
        // A non-empty text from the loader means it failed; the text is shown and nothing is
        // compared.
        if (!error.isEmpty()) {
            app.prompts.ShowMessage(error);
            return;
        }
        // The loaded file is passed first as the old side, so "Old" is the file and "New" is the
        // open profile, as the summary wording says.
        const ProfileDiff diff = CompareProfiles(other, app.profile);
        // The window lives on the stack, so the loaded profile and the diff stay alive until exec
        // returns.
        frmCompare window(app, diff, path, std::move(selectRisk), parent);
        PositionForm(&window, 5);
        window.exec();
    } catch (const std::bad_alloc&) {
        app.prompts.ShowMessage(QStringLiteral("There is not enough memory to compare the profiles. The profile is unchanged."));
    }
}

} // namespace qrv
