#include "ProgressDisplay.h"

#include "history/ProfileHistory.h"
#include "history/UndoCommands.h"

#include "state/AppContext.h"
#include "frmMain.h"
#include "help/ContextHelp.h"
#include "help/frmTraining.h"
#include "profile/ProfileLoader.h"
#include "state/RiskTreeModel.h"
#include "ui/dialogs/InfoPanel.h"
#include "ui/dialogs/frmProgress.h"
#include "util/UserPrompts.h"
#include "util/WindowPlacement.h"

#include <QApplication>
#include <QTreeView>
#include <QWindow>

namespace qrv {

ProgressDisplay::ProgressDisplay(frmMain& window, AppContext& app) : QObject(&window), window_(window), app_(app) {}

ProgressDisplay::~ProgressDisplay() = default;

void ProgressDisplay::SetBusy(bool busy, const QString& status)
{
    if (busy != busy_) {
        busy_ = busy;
        if (busy) {
            focusBeforeBusy_ = QApplication::focusWidget();
            window_.setEnabled(false);
            window_.setCursor(Qt::WaitCursor);
            window_.Tree()->setCursor(Qt::WaitCursor);
            if (QWidget* training = window_.Help().TrainingWindow()) {
                training->setEnabled(false);
                training->setCursor(Qt::WaitCursor);
            }
        } else {
            window_.setEnabled(true);
            window_.unsetCursor();
            window_.Tree()->unsetCursor();
            if (QWidget* training = window_.Help().TrainingWindow()) {
                training->setEnabled(true);
                training->unsetCursor();
            }
            // Disabling took the focus away; give it back where the user left it.
            if (focusBeforeBusy_ && window_.isAncestorOf(focusBeforeBusy_))
                focusBeforeBusy_->setFocus();
            focusBeforeBusy_.clear();
        }
    }
    QApplication::processEvents();
    if (!status.isEmpty())
        window_.ShowStatusMessage(status);
}

void ProgressDisplay::ShowProgressWindow(bool show, const QString& caption1, const QString& caption2)
{
    SetBusy(show, caption1);
    if (!show) {
        progressWindow_.reset();
        return;
    }
    // A window of its own rather than a child of the main window, which is disabled meanwhile
    // and would grey it out; it stays in front of the main window.
    if (!progressWindow_) {
        progressWindow_ = std::make_unique<frmProgress>();
        progressWindow_->winId();
        if (QWindow* handle = progressWindow_->windowHandle())
            handle->setTransientParent(window_.windowHandle());
    }
    PositionForm(progressWindow_.get(), 5);
    FillInfoPanel(progressWindow_.get(), app_);
    progressWindow_->Initialise(caption1, caption2);
    progressWindow_->show();
    QApplication::processEvents();
}

void ProgressDisplay::UpdateProgress(qint64 position, bool firstBar)
{
    const qint64 step = firstBar ? 200 : 10;
    const qint64 total = firstBar ? ProgressLineTotal : ProgressRiskTotal;
    if (position % step != 0 && position != total)
        return;
    // Each repaint lets the window system run, so it happens only when the bar looks different.
    if (progressWindow_ && progressWindow_->SetBar(firstBar ? 0 : 1, position, total))
        QApplication::processEvents();
}

void ProgressDisplay::BuildSubriskNodes(const Risk& risk)
{
    ProgressRiskCount = 0;
    for (const auto& subrisk : risk.Subrisks()) {
        WalkPreOrder(*subrisk, [this](const Risk&, int) {
            ++ProgressRiskCount;
            UpdateProgress(ProgressRiskCount, false);
        });
    }
    UpdateProgress(ProgressRiskTotal, false);
}

bool ProgressDisplay::LoadProfileIntoWindow(const QString& path, Risk* importTarget)
{
    Risk& target = importTarget ? *importTarget : app_.profile.RootRisk();
    ShowProgressWindow(true,
                       importTarget ? QStringLiteral("Importing Risks...") : QStringLiteral("Loading Risk Data..."),
                       QStringLiteral("Updating Risk Profiles..."));
    ProgressLineTotal = 0;
    ProgressRiskTotal = 0;

    // The view must not look into the branch while the loader replaces it: pending events run
    // at every step of the bars.
    window_.Model().BeginBranchRebuild(target, QStringLiteral("Creating Subrisks..."));
    for (const Risk* each = app_.SelectedRisk; each; each = each->Parent()) {
        if (each->Parent() == &target) {
            app_.SelectedRisk = nullptr; // inside the branch that is replaced
            break;
        }
    }
    LoadEnvironment env;
    env.AppPath = app_.paths.StartupDirectory();
    env.Log = &app_.log;
    env.Progress = [this](int bar, qint64 position, qint64 total) {
        if (bar == 0) {
            ProgressLineTotal = total;
            UpdateProgress(position, true);
        } else {
            // The second bar moves while the new branch is counted below.
            ProgressRiskTotal = total;
            if (position == 0)
                UpdateProgress(0, false);
        }
    };
    // An import keeps the subrisks it replaces, so that it can be undone.
    SubriskList replaced;
    if (importTarget)
        env.ReplacedSubrisks = &replaced;
    const QString error = LoadProfileFile(app_.profile, path, importTarget, env);
    if (error.isEmpty())
        BuildSubriskNodes(target);
    window_.Model().EndBranchRebuild();

    if (!error.isEmpty()) {
        ShowProgressWindow(false, QStringLiteral(" "), QStringLiteral(" "));
        app_.prompts.ShowMessage(error);
        return false;
    }
    if (importTarget) {
        ProfileHistory& history = window_.History();
        history.Push(new ReplaceSubrisksCommand(history, target, std::move(replaced),
                                                QStringLiteral("Import into ") + ProfileHistory::QuotedName(target.Name())));
    }
    window_.RefreshRiskPath(target);
    window_.SelectRiskNode(&target, true);
    window_.ShowChildren(&target);
    ShowProgressWindow(false, QStringLiteral(" "), QStringLiteral(" "));
    return true;
}

} // namespace qrv
