#include "ProfileHistory.h"

#include "RiskTreeModel.h"
#include "frmMain.h"
#include "state/AppContext.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QUndoStack>

namespace qrv {

namespace {

constexpr qsizetype kLongestQuotedName = 40;

// Menu texts take "&" as the mark of an access key.
QString MenuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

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

ProfileHistory::ProfileHistory(frmMain& window, AppContext& app)
    : QObject(&window), window_(window), app_(app), stack_(new QUndoStack(this))
{
    stack_->setObjectName(QStringLiteral("undoStack"));
    stack_->setUndoLimit(app_.settings.UndoLevels);
    connect(stack_, &QUndoStack::cleanChanged, this, &ProfileHistory::FollowCleanState);
    connect(stack_, &QUndoStack::indexChanged, this, &ProfileHistory::FollowCleanState);
    // A move of the focus ends a run of typing.
    connect(qApp, &QApplication::focusChanged, this, [this] { EndEditRun(); });
}

ProfileHistory::~ProfileHistory() = default;

void ProfileHistory::AddActions(QMenu* menu)
{
    undo_ = menu->addAction(QStringLiteral("&Undo"));
    undo_->setObjectName(QStringLiteral("mnuEditUndo"));
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = menu->addAction(QStringLiteral("&Redo"));
    redo_->setObjectName(QStringLiteral("mnuEditRedo"));
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    const auto update = [this] {
        const QString undoText = stack_->undoText();
        const QString redoText = stack_->redoText();
        undo_->setText(undoText.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo ") + MenuText(undoText));
        redo_->setText(redoText.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo ") + MenuText(redoText));
        undo_->setEnabled(stack_->canUndo());
        redo_->setEnabled(stack_->canRedo());
    };
    connect(stack_, &QUndoStack::indexChanged, this, update);
    connect(stack_, &QUndoStack::undoTextChanged, this, update);
    connect(stack_, &QUndoStack::redoTextChanged, this, update);
    connect(undo_, &QAction::triggered, this, &ProfileHistory::Undo);
    connect(redo_, &QAction::triggered, this, &ProfileHistory::Redo);
    update();
}

void ProfileHistory::Push(QUndoCommand* command)
{
    StepScope scope(stepDepth_);
    const int before = stack_->index();
    const QUndoCommand* oldest = before > 0 ? stack_->command(0) : nullptr;
    stack_->push(command);
    // The stack dropped its oldest step to stay within the levels: say so where it is seen.
    // Shown once the command has finished showing its risk, which empties the status bar.
    if (oldest && stack_->command(0) != oldest) {
        const QString text =
            QStringLiteral("The oldest step can no longer be undone (undo levels: %1)").arg(stack_->undoLimit());
        QTimer::singleShot(0, this, [this, text] { window_.ShowStatusMessage(text); });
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
    window_.ShowStatusMessage(
        QStringLiteral("The new undo levels apply from the next risk profile opened or started"));
}

void ProfileHistory::FollowCleanState()
{
    app_.profile.ProfileModified = !stack_->isClean();
}

void ProfileHistory::ShowTouchedRisk(Risk& risk)
{
    window_.RefreshRiskPath(risk);
    window_.Tree()->scrollTo(window_.Model().IndexOf(&risk));
    window_.SelectRiskNode(&risk, true);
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
