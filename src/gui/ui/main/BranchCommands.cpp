/*
 * Runs the Report, Import and Export windows for the risk selected in the main window. Each
 * command first checks that a risk is selected and otherwise shows a message and stops. Each
 * window is built on the stack, placed, initialised and run modally. Import also refuses the root
 * risk, and loads the chosen file into the selected risk only after its window has gone.
 */
#include "BranchCommands.h"

#include "ProfileCommands.h"
#include "ProgressDisplay.h"
#include "frmMain.h"
#include "state/AppContext.h"
#include "ui/dialogs/frmExport.h"
#include "ui/dialogs/frmImport.h"
#include "ui/dialogs/frmReport.h"
#include "util/UserPrompts.h"
#include "util/WindowPlacement.h"

namespace qrv {

namespace {

const QString kNoRiskSelected = QStringLiteral("No risk is selected");

} // namespace

void ShowReportDialog(frmMain& window)
{
    AppContext& app = window.App();
    if (!app.SelectedRisk) {
        app.prompts.ShowMessage(kNoRiskSelected);
        return;
    }
    frmReport report(app, &window);
    report.Initialise();
    PositionForm(&report, 5);
    report.exec();
}

void ShowImportDialog(frmMain& window)
{
    AppContext& app = window.App();
    if (!app.SelectedRisk) {
        app.prompts.ShowMessage(kNoRiskSelected);
        return;
    }
    // Compared by key against the root risk.
    if (app.IsSelectedRiskKey(app.profile.RootRisk().Key())) {
        app.prompts.ShowMessage(QStringLiteral(
            "You cannot import a risk into the main risk. This would overwrite the entire risk hierarchy"));
        return;
    }
    QString path;
    {
        // The window sits in its own block so it is destroyed before loading starts. Only the path
        // it returned is kept; an empty path loads nothing.
        frmImport import(app, window.Profiles().DefaultExportPath(), &window);
        PositionForm(&import, 5);
        import.Initialise();
        import.exec();
        path = import.ChosenPath();
    }
    if (!path.isEmpty())
        window.Progress().LoadProfileIntoWindow(path, app.SelectedRisk);
}

void ShowExportDialog(frmMain& window)
{
    AppContext& app = window.App();
    if (!app.SelectedRisk) {
        app.prompts.ShowMessage(kNoRiskSelected);
        return;
    }
    frmExport exportWindow(app, window.Profiles().DefaultExportPath(), &window);
    PositionForm(&exportWindow, 5);
    exportWindow.Initialise();
    exportWindow.exec();
}

} // namespace qrv
