#pragma once

#include <QObject>
#include <QString>

class QUndoCommand;
class QUndoStack;

namespace qrv {

class AppContext;
class HistoryView;
class Risk;
class RiskTreeModel;

// The undo history of the open profile: a QUndoStack whose clean state is the profile's
// "modified" flag. Every change of the profile arrives here as one step; opening or starting a
// profile empties the history, a save marks its clean point. The steps change the profile
// through the tree model and ask the view to show what they touched.
class ProfileHistory : public QObject {
    Q_OBJECT
public:
    ProfileHistory(AppContext& app, RiskTreeModel& model, HistoryView& view, QObject* parent);
    ~ProfileHistory() override;

    QUndoStack& Stack() const { return *stack_; }
    AppContext& App() const { return app_; }
    RiskTreeModel& Model() const { return model_; }
    HistoryView& View() const { return view_; }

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

    // --- what the steps ask of the view
    // Selects the risk, opens its branch and shows it, with fresh values up to the top.
    void ShowTouchedRisk(Risk& risk);

    // A step's text quotes a name, shortened when long: menus and the log stay readable.
    static QString QuotedName(const QString& name);

private:
    void TakeStep(bool redo);
    void FollowCleanState();

    AppContext& app_;
    RiskTreeModel& model_;
    HistoryView& view_;
    QUndoStack* stack_ = nullptr;
    int stepDepth_ = 0;
    int editRun_ = 0;
};

} // namespace qrv
