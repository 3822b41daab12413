#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QUndoCommand;
class QUndoStack;

namespace qrv {

class AppContext;
class Risk;
class frmMain;

// The undo history of the open profile: a QUndoStack whose clean state is the profile's
// "modified" flag. Every change of the profile arrives here as one step; opening or starting a
// profile empties the history, a save marks its clean point.
class ProfileHistory : public QObject {
    Q_OBJECT
public:
    ProfileHistory(frmMain& window, AppContext& app);
    ~ProfileHistory() override;

    QUndoStack& Stack() const { return *stack_; }
    frmMain& Window() const { return window_; }
    AppContext& App() const { return app_; }

    // "&Undo" and "&Redo" at the top of the menu, with the step's text.
    void AddActions(QMenu* menu);

    // Runs the command's redo and keeps it as a step (or merges it into the last one).
    void Push(QUndoCommand* command);
    void Undo();
    void Redo();
    // A new profile: no steps, the undo levels of the settings, unmodified.
    void Clear();
    // The profile now equals its file.
    void MarkSaved();
    // True while a step is done, undone or redone: autosave then waits for its next tick.
    bool InStep() const { return stepDepth_ > 0; }

    // A run of typing into one box is one step: the run ends when the focus moves, when another
    // risk is shown, and at every undo, redo and save.
    int EditRun() const { return editRun_; }
    void EndEditRun() { ++editRun_; }

    // After the levels changed in Options: they apply at once to an empty history, otherwise
    // from the next profile opened or started. The status bar says which.
    void ApplyUndoLevels();

    // --- what the steps ask of the main window
    // Selects the risk, opens its branch and shows it, with fresh values up to the top.
    void ShowTouchedRisk(Risk& risk);

    // A step's text quotes a name, shortened when long: menus and the log stay readable.
    static QString QuotedName(const QString& name);

private:
    void TakeStep(bool redo);
    void FollowCleanState();

    frmMain& window_;
    AppContext& app_;
    QUndoStack* stack_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    int stepDepth_ = 0;
    int editRun_ = 0;
};

} // namespace qrv
