#include "ProfileCommands.h"

#include "state/AppContext.h"
#include "profile/ProfileWriter.h"
#include "help/ContextHelp.h"
#include "help/HelpTopics.h"
#include "ui/dialogs/frmOpen.h"
#include "ui/main/frmMain.h"
#include "ui/main/HierarchyCommands.h"
#include "history/ProfileHistory.h"
#include "ui/main/ProgressDisplay.h"
#include "ui/main/RiskDetailsPanel.h"
#include "state/RiskTreeModel.h"
#include "util/Files.h"
#include "util/TextRoutines.h"
#include "util/UserPrompts.h"
#include "util/WindowPlacement.h"

#include <QAbstractEventDispatcher>
#include <QTreeView>
#include <QUndoStack>

namespace qrv {

namespace {

const QString kAppName = QStringLiteral("Quorvane");
const QString kSaving = QStringLiteral("Saving - Please Wait");

// The title's "[*]" becomes "*" while the profile has unsaved changes.
void ShowModifiedFlag(QWidget& window, const Profile& profile)
{
    if (window.isWindowModified() != profile.ProfileModified && window.windowTitle().contains(QStringLiteral("[*]")))
        window.setWindowModified(profile.ProfileModified);
}

} // namespace

ProfileCommands::ProfileCommands(frmMain& window, AppContext& app) : QObject(&window), window_(window), app_(app)
{
    // Steps, their undo and redo, loads and saves all set or clear the flag: the title follows
    // it whenever the program has finished what it was doing, whoever changed it.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { ShowModifiedFlag(window_, app_.profile); });
    // Steps, undo, redo and saves show at once (the history has followed its clean state by then).
    QUndoStack* stack = &window_.History().Stack();
    connect(stack, &QUndoStack::cleanChanged, this, [this] { ShowModifiedFlag(window_, app_.profile); });
    connect(stack, &QUndoStack::indexChanged, this, [this] { ShowModifiedFlag(window_, app_.profile); });
}

QString ProfileCommands::DefaultProfilePath() const
{
    return app_.paths.ProfilesFolder() + QStringLiteral("/profile.qrv");
}

QString ProfileCommands::DefaultExportPath() const
{
    return app_.paths.ProfilesFolder() + QStringLiteral("/export.qrv");
}

QString ProfileCommands::ShowOpenFileDialog(const QString& title, const QString& initialFile, const QString& filter,
                                            int filterIndex)
{
    return app_.prompts.ShowOpenFileDialog(title, initialFile, filter, filterIndex);
}

QString ProfileCommands::ShowSaveFileDialog(const QString& title, const QString& initialFile, const QString& filter,
                                            int filterIndex)
{
    return app_.prompts.ShowSaveFileDialog(title, initialFile, filter, filterIndex);
}

void ProfileCommands::SetModified()
{
    app_.profile.SetModified();
    ShowModifiedFlag(window_, app_.profile);
}

void ProfileCommands::ClearModified()
{
    app_.profile.ClearModified();
    ShowModifiedFlag(window_, app_.profile);
}

void ProfileCommands::AddRecentFile(const QString& path)
{
    app_.settings.RecentFilesList.AddFile(path);
    SaveRecentFiles();
}

void ProfileCommands::SaveRecentFiles()
{
    // A settings file that cannot be written costs only the list of the next run.
    SaveSettingsFile(app_.settings, SettingsFilePath());
}

void ProfileCommands::SetCurrentProfileFile(const QString& path)
{
    Profile& profile = app_.profile;
    profile.CurrentProfileFile = path;
    Risk& root = profile.RootRisk();
    const QString oldName = root.Name();
    if (path.isEmpty()) {
        window_.setWindowTitle(QStringLiteral("Untitled[*] - ") + kAppName);
        root.Name() = UntitledRootName;
    } else {
        // A "[*]" in the file's own name stays as it is: Qt reads "[*][*]" as the plain text.
        QString name = FileNameOfPath(path);
        name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        window_.setWindowTitle(name + QStringLiteral("[*] - ") + kAppName);
        profile.RenameRootRisk(FileNameOfPath(path));
    }
    ShowModifiedFlag(window_, profile);
    if (root.Name() == oldName)
        return;
    window_.Model().RefreshRiskText(root);
    if (app_.SelectedRisk == &root)
        window_.SelectRiskNode(&root, true);
}

void ProfileCommands::StartFreshProfile()
{
    QTreeView* tree = window_.Tree();
    tree->hide();
    // Nothing may point into the old tree once it is gone.
    app_.SelectedRisk = nullptr;
    window_.Commands().ClearClipboard();
    // The steps of the old profile point into its tree.
    window_.History().Clear();
    app_.profile.Reset();
    fileStamp_ = FileStamp();
    window_.ShowNewProfile();
    window_.Panel().PopulateEmployeesDropdown();
    SetCurrentProfileFile(QString());
    tree->show();
    ClearModified();
}

void ProfileCommands::ShowProfileInWindow()
{
    window_.Panel().PopulateEmployeesDropdown();
    window_.Tree()->setFocus();
    window_.SelectRiskNode(&app_.profile.RootRisk(), true);
}

bool ProfileCommands::OpenOrCreateProfile(const QString& path)
{
    if (!SaveIfModified())
        return false;
    if (!path.isEmpty()) {
        // The profile stays untitled until the file has been read: the failure's message runs an
        // event loop in which autosave ticks, and nothing may replace the file it could not read.
        StartFreshProfile();
        if (window_.Progress().LoadProfileIntoWindow(path, nullptr)) {
            SetCurrentProfileFile(path);
            fileStamp_ = FileStamp::Take(path);
        } else {
            ClearModified();
        }
    } else {
        const QString chosen =
            ShowSaveFileDialog(QStringLiteral("Enter the new filename"), DefaultProfilePath(), ProfileFileFilter, 1);
        if (chosen.isEmpty())
            return false;
        StartFreshProfile();
        SaveProfile(chosen, QStringLiteral("Saving New Risk Profile - Please Wait..."));
        AddRecentFile(chosen);
    }
    ShowProfileInWindow();
    return true;
}

bool ProfileCommands::ChangedByAnotherProgram(const QString& path)
{
    return fileStamp_.IsValid() && fileStamp_.Path() == path && fileStamp_.ChangedOnDisk();
}

bool ProfileCommands::SaveProfile(const QString& path, const QString& status)
{
    QString target = path;
    if (!target.isEmpty() && ChangedByAnotherProgram(target)) {
        // Someone else's work is in that file now: replace it only when the user says so.
        saving_ = true;
        const bool replace = app_.prompts.AskYesNo(
            QStringLiteral("The file '") + target +
                QStringLiteral("' has been changed by another program since it was opened or saved here.") +
                LineBreak + LineBreak + QStringLiteral("Do you want to replace it with this risk profile?"),
            false);
        saving_ = false;
        if (!replace)
            target.clear(); // offer Save As instead
    }
    if (!target.isEmpty()) {
        SetCurrentProfileFile(target);
    } else {
        const QString current = app_.profile.CurrentProfileFile;
        const QString chosen = ShowSaveFileDialog(
            QStringLiteral("Save As"), current.isEmpty() ? DefaultProfilePath() : current, ProfileFileFilter, 1);
        if (chosen.isEmpty())
            return false;
        SetCurrentProfileFile(chosen);
        AddRecentFile(chosen);
    }
    WriteCurrentProfile(status);
    return true;
}

bool ProfileCommands::WriteCurrentProfile(const QString& status)
{
    ProgressDisplay& progress = window_.Progress();
    saving_ = true;
    progress.SetBusy(true, status);
    const Profile& profile = app_.profile;
    const QString file = profile.CurrentProfileFile;
    const QString error = WriteProfileFile(file, profile, profile.RootRisk(), true, AllPropertyFlags(true), app_.clock,
                                           &app_.log, app_.paths.StartupDirectory());
    if (error.isEmpty()) {
        fileStamp_ = FileStamp::Take(file);
        window_.ShowStatusMessage(QStringLiteral("Risk profile saved to '") + file + u'\'');
        window_.History().MarkSaved();
        ShowModifiedFlag(window_, app_.profile);
        progress.SetBusy(false, QStringLiteral("Saving is complete."));
    } else {
        // The old file is intact and the changes exist only here: they stay marked unsaved, and
        // the status bar must not claim otherwise.
        progress.SetBusy(false, QString());
        window_.ShowStatusMessage(QString());
        app_.prompts.ShowMessage(error);
    }
    saving_ = false;
    return error.isEmpty();
}

bool ProfileCommands::SaveIfModified()
{
    if (!app_.profile.ProfileModified)
        return true;
    if (SaveProfile(app_.profile.CurrentProfileFile, kSaving) && !app_.profile.ProfileModified)
        return true;
    // The save failed or was cancelled: the changes exist only here. No autosave while asking.
    saving_ = true;
    const bool discard = app_.prompts.AskYesNo(
        QStringLiteral("The changes to this risk profile have not been saved.") + LineBreak + LineBreak +
            QStringLiteral("Do you want to discard them?"),
        false);
    saving_ = false;
    return discard;
}

void ProfileCommands::AutosaveTick()
{
    const int minutes = app_.settings.AutosaveMinutes;
    if (minutes <= 0)
        return;
    autosaveMinuteCount_ = std::clamp(autosaveMinuteCount_, 0, minutes - 1) + 1;
    if (autosaveMinuteCount_ < minutes)
        return;
    // A load, save, paste, import or another step is under way: the save waits for the next tick.
    if (window_.Progress().IsBusy() || saving_ || window_.History().InStep())
        return;
    autosaveMinuteCount_ = 0;
    const QString file = app_.profile.CurrentProfileFile;
    // An unchanged profile already equals its file: rewriting it would only give the file a new
    // time stamp (a profile kept in git would show as changed).
    if (file.isEmpty() || !app_.profile.ProfileModified)
        return;
    if (ChangedByAnotherProgram(file)) {
        window_.ShowStatusMessage(QStringLiteral("Autosave skipped: the file '") + file +
                                  QStringLiteral("' has been changed by another program"));
        return;
    }
    SetCurrentProfileFile(file);
    if (WriteCurrentProfile(QStringLiteral("Autosaving - Please Wait...")))
        window_.ShowStatusMessage(QStringLiteral("Autosaved risk profile to '") + file + u'\'');
}

bool ProfileCommands::ShowOpenProfileDialog(bool startup)
{
    OpenWindowCommands commands;
    commands.BrowseForFile = [this] {
        return ShowOpenFileDialog(QStringLiteral("Select the Risk Profile"), DefaultProfilePath(), ProfileFileFilter, 1);
    };
    commands.AddRecentFile = [this](const QString& path) { AddRecentFile(path); };
    commands.SaveRecentFiles = [this] { SaveRecentFiles(); };
    frmOpen dialog(app_, std::move(commands), &window_);
    dialog.Initialise(startup);
    PositionForm(&dialog, 5);
    dialog.exec();
    if (dialog.ExitChosen())
        return false;
    if (dialog.result() != QDialog::Accepted)
        return true;
    if (OpenOrCreateProfile(dialog.ChosenPath()))
        app_.ProfileOpened = true;
    AnnounceTrainingMode();
    return true;
}

void ProfileCommands::AnnounceTrainingMode()
{
    // Once per run, when the run started in training mode: from now on the help topics reach
    // the status bar too.
    if (!app_.settings.TrainingAtStartup)
        return;
    window_.Help().ShowHelpTopic(QStringLiteral("TrainingForm"));
    app_.settings.TrainingAtStartup = false;
    app_.prompts.ShowMessage(TrainingStartMessage());
}

} // namespace qrv
