/*
 * Builds the Profile Health window and fills its list from CheckProfileHealth, which runs on the
 * open profile with a RiskEvaluation of its root risk and today's date. The constructor lays out
 * the controls and then calls Refresh, so the window is already filled when it is shown. Refresh
 * only wraps FillList, so that running out of memory leaves an empty list and a message instead of
 * an exception. Each row keeps its risk's key, and SelectRiskOfItem uses RiskOfItem on the row to
 * hand that risk to the caller's selectRisk callback.
 */
#include "frmProfileHealth.h"

#include "analysis/ProfileHealth.h"
#include "AnalysisLists.h"
#include "model/RiskEvaluation.h"
#include "state/AppContext.h"
#include "util/Twips.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"
#include "util/WindowPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <new>

namespace qrv {

frmProfileHealth::frmProfileHealth(AppContext& app, std::function<void(Risk*)> selectRisk, QWidget* parent)
    : QDialog(parent), app_(app), selectRisk_(std::move(selectRisk))
{
    MakeFixedDialog(this, QStringLiteral("frmProfileHealth"), QStringLiteral("Profile Health"), 16200, 6900);

    lblSummary_ = AddLabel(this, QStringLiteral("lblSummary"), QString(), {120, 120, 15960, 255});
    lvFindings_ = AddAnalysisList(
        this, QStringLiteral("lvFindings"), {120, 480, 15960, 5700},
        {QStringLiteral("Level"), QStringLiteral("Kind"), QStringLiteral("Risk"), QStringLiteral("Finding")},
        {900, 1800, 5700, 7000});
    // Double click and Enter both end in SelectRiskOfItem with the row's item.
    ChooseRowByDoubleClickOrEnter(
        lvFindings_, [this](const QModelIndex& row) { SelectRiskOfItem(lvFindings_->itemFromIndex(row)); });

    cmdRefresh_ = AddButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh"), {12600, 6300, 1695, 420});
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { Refresh(); });
    cmdClose_ = AddButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), {14385, 6300, 1695, 420});
    cmdClose_->setDefault(true);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);

    Refresh();
}

void frmProfileHealth::Refresh()
{
    // Only reads the profile: when the memory runs out, the window says so and nothing changed.
    try {
        FillList();
    } catch (const std::bad_alloc&) {
        // Clearing here also covers a failure before FillList reached its own clear, so old rows
        // never stand beside the memory message.
        lvFindings_->clear();
        lblSummary_->setText(QStringLiteral("There is not enough memory to check this risk profile. The profile is unchanged."));
    }
}

void frmProfileHealth::FillList()
{
    const RiskEvaluation evaluation(app_.profile.RootRisk());
    const std::vector<Finding> findings = CheckProfileHealth(app_.profile, evaluation, app_.clock.Today());
    lvFindings_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(findings.size()));
    int problems = 0;
    for (const Finding& finding : findings) {
        const bool problem = finding.Level() == FindingLevel::Problem;
        // The bool adds 1 for each problem; every other finding is counted as a warning below.
        problems += problem;
        auto* item = new AnalysisItem();
        item->setText(0, problem ? QStringLiteral("Problem") : QStringLiteral("Warning"));
        item->setText(1, KindName(finding.kind));
        item->setText(2, finding.risk->FullName());
        item->setToolTip(2, PlainToolTip(item->text(2)));
        item->setText(3, finding.text);
        item->setToolTip(3, PlainToolTip(finding.text));
        // The count before this row is appended is the row's position: 0 for the first finding, 1
        // for the second, and so on, in the order CheckProfileHealth returned them.
        item->setData(0, SortRole, qsizetype(items.size()));
        item->setData(0, RiskKeyRole, finding.risk->Key());
        if (problem)
            item->setForeground(0, Qt::red);
        items.append(item);
    }
    // All rows go in with one call, once the loop has built every item.
    lvFindings_->addTopLevelItems(items);
    FitAnalysisColumns(lvFindings_, 2, 0.4);
    if (!items.isEmpty())
        lvFindings_->setCurrentItem(items.first());

    // Example: 2 problems and 1 warning give "2 problems, 1 warning, ..."; a count of exactly 1
    // drops the s.
    const int warnings = int(findings.size()) - problems;
    lblSummary_->setText(findings.empty()
                             ? QStringLiteral("No findings: nothing in the profile looks inconsistent or forgotten.")
                             : QStringLiteral("%1 problem%2, %3 warning%4, in the order of the tree; double-click one "
                                              "or press Enter to select its risk.")
                                   .arg(problems)
                                   .arg(problems == 1 ? QString() : QStringLiteral("s"))
                                   .arg(warnings)
                                   .arg(warnings == 1 ? QString() : QStringLiteral("s")));
}

void frmProfileHealth::SelectRiskOfItem(QTreeWidgetItem* item)
{
    // When RiskOfItem finds no risk for the row, the callback is not called.
    if (Risk* risk = RiskOfItem(app_, item))
        selectRisk_(risk);
}

void ShowProfileHealth(AppContext& app, std::function<void(Risk*)> selectRisk, QWidget* parent)
{
    frmProfileHealth window(app, std::move(selectRisk), parent);
    PositionForm(&window, 5);
    window.exec();
}

} // namespace qrv
