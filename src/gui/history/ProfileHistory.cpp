#include "ProfileHistory.h"

#include "HistoryView.h"
#include "state/AppContext.h"

#include <QApplication>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWidget>

namespace qrv {

namespace {

constexpr qsizetype kLongestQuotedName = 40;

// Counts a step in progress for as long as it lives.
class StepScope {
public:
    explicit StepScope(int& depth) : depth_(depth) { ++depth_; }
    ~StepScope() { --depth_; }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    int& depth_;
};

} // namespace

ProfileHistory::ProfileHistory(AppContext& app, RiskTreeModel& model, HistoryView& view, QObject* parent)
    : QObject(parent), app_(app), model_(model), view_(view), stack_(new QUndoStack(this))
{
    stack_->setObjectName(QStringLiteral("undoStack"));
    stack_->setUndoLimit(app_.settings.UndoLevels);
    connect(stack_, &QUndoStack::cleanChanged, this, &ProfileHistory::FollowCleanState);
    connect(stack_, &QUndoStack::indexChanged, this, &ProfileHistory::FollowCleanState);
    // A move of the focus ends a run of typing.
    connect(qApp, &QApplication::focusChanged, this, [this] { EndEditRun(); });
}

ProfileHistory::~ProfileHistory() = default;

void ProfileHistory::Push(QUndoCommand* command)
{
    // A change that changes nothing is no step: the stack would still throw away what can be redone.
    if (command->isObsolete()) {
        delete command;
        return;
    }
    StepScope scope(stepDepth_);
    const int before = stack_->index();
    const QUndoCommand* oldest = before > 0 ? stack_->command(0) : nullptr;
    stack_->push(command);
    // The stack dropped its oldest step to stay within the levels: say so where it is seen.
    // Shown once the command has finished showing its risk, which empties the status bar.
    if (oldest && stack_->command(0) != oldest) {
        const QString text =
            QStringLiteral("The oldest step can no longer be undone (undo levels: %1)").arg(stack_->undoLimit());
        QTimer::singleShot(0, this, [this, text] { view_.ShowStatusMessage(text); });
    }
}

void ProfileHistory::Undo()
{
    TakeStep(false);
}

void ProfileHistory::Redo()
{
    TakeStep(true);
}

void ProfileHistory::TakeStep(bool redo)
{
    if (!(redo ? stack_->canRedo() : stack_->canUndo()) || InStep())
        return;
    StepScope scope(stepDepth_);
    const QString text = redo ? stack_->redoText() : stack_->undoText();
    EndEditRun();
    if (redo)
        stack_->redo();
    else
        stack_->undo();
    EndEditRun();
    app_.LogActivity((redo ? QStringLiteral("Redo ") : QStringLiteral("Undo ")) + text);
}

void ProfileHistory::Clear()
{
    stack_->clear();
    stack_->setUndoLimit(app_.settings.UndoLevels);
    EndEditRun();
    app_.profile.ClearModified();
}

void ProfileHistory::MarkSaved()
{
    stack_->setClean();
    EndEditRun(); // typing on is a new step, so undoing it comes back to the saved text
    app_.profile.ClearModified();
}

void ProfileHistory::ApplyUndoLevels()
{
    const int levels = app_.settings.UndoLevels;
    if (levels == stack_->undoLimit())
        return;
    if (stack_->count() == 0) {
        stack_->setUndoLimit(levels);
        return;
    }
    // The stack takes a new limit only while it is empty.
    view_.ShowStatusMessage(
        QStringLiteral("The new undo levels apply from the next risk profile opened or started"));
}

void ProfileHistory::FollowCleanState()
{
    app_.profile.ProfileModified = !stack_->isClean();
}

void ProfileHistory::ShowTouchedRisk(Risk& risk)
{
    view_.ShowTouchedRisk(risk);
}

QString ProfileHistory::QuotedName(const QString& name)
{
    if (name.size() <= kLongestQuotedName)
        return u'\'' + name + u'\'';
    qsizetype length = kLongestQuotedName;
    if (name.at(length - 1).isHighSurrogate())
        --length; // a character is not cut in half
    return u'\'' + name.left(length) + QStringLiteral("...'");
}

} // namespace qrv
