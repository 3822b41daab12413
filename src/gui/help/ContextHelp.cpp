#include "ContextHelp.h"

#include "HelpTopics.h"
#include "MouseHelp.h"
#include "app/AppSettings.h"
#include "frmTraining.h"
#include "state/AppContext.h"
#include "util/WindowPlacement.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace qrv {

namespace {

// Gives a window an outer size (frame included), as far as the window system tells its frame.
void SetOuterSize(QWidget* window, int width, int height)
{
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    window->resize(std::max(1, width - frame.width()), std::max(1, height - frame.height()));
}

QMargins FrameMargins(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void ShowInHelpBox(QWidget* box, const QString& text)
{
    if (!box)
        return;
    SetHelpBoxText(box, text);
    // Shown at once, also while the program is busy; user input waits for its turn.
    box->repaint();
}

} // namespace

ContextHelp::ContextHelp(QWidget* window, AppContext& app, MainWindowHooks hooks)
    : QObject(window), window_(*window), app_(app), hooks_(std::move(hooks))
{
    // The Edit Risk Properties dialog asks here for the texts of its help box.
    if (!app_.HelpTopicBody)
        app_.HelpTopicBody = [](const QString& topic) { return EditRiskHelpBody(topic).value_or(QString()); };
}

void ContextHelp::ShowHelpTopic(const QString& topic)
{
    const MainHelpText text = LookUpMainHelpTopic(topic);
    if (app_.settings.TrainingMode)
        ShowTrainingText(text.title, text.body);
    // Until the first profile of a run in training mode is open, the status bar stays free.
    if (!app_.settings.TrainingAtStartup)
        hooks_.ShowStatusMessage(text.status);
}

void ShowEditRiskHelp(QWidget* txtInfo, const QString& topic)
{
    ShowInHelpBox(txtInfo, EditRiskHelpBody(topic).value_or(QString()));
}

void ShowReportHelp(QWidget* txtInfo, const QString& topic)
{
    if (const std::optional<QString> body = ReportHelpBody(topic))
        ShowInHelpBox(txtInfo, *body);
}

void ShowOptionsHelp(QWidget* txtInfo, const QString& topic)
{
    ShowInHelpBox(txtInfo, OptionsHelpBody(topic).value_or(QString()));
}

void ContextHelp::ShowTrainingText(const QString& title, const QString& body)
{
    if (!training_)
        return;
    training_->setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
    training_->SetText(body);
    training_->repaint();
}

void ContextHelp::SetTrainingMode(bool on)
{
    if (switching_)
        return;
    switching_ = true;
    // The control that had the focus gets it back once the windows are arranged.
    const QPointer<QWidget> focused = window_.focusWidget();

    if (auto* entry = window_.findChild<QAction*>(QStringLiteral("mnuHelpTrainingMode"))) {
        entry->setChecked(on);
        entry->setText(on ? QStringLiteral("Exit &Training Mode") : QStringLiteral("Enter &Training Mode..."));
    }
    app_.settings.TrainingMode = on;
    // A settings file that cannot be written costs only the mode of the next run.
    SaveSettingsFile(app_.settings, SettingsFilePath());

    if (on) {
        if (!training_) {
            training_ = new frmTraining(&window_);
            training_->ExitRequested = [this] { SetTrainingMode(false); };
            AttachMouseHelp(training_, TrainingWindowHelpControls(),
                            [this](const QString& topic) { ShowHelpTopic(topic); });
            training_->installEventFilter(this);
            window_.installEventFilter(this);
        }
        ArrangeWindows();
        training_->show();
        // Some window systems tell the frame as soon as the window is shown, others later (see
        // eventFilter).
        if (FrameMargins(training_) != trainingFrame_ || FrameMargins(&window_) != mainFrame_)
            ArrangeWindows();
        window_.activateWindow();
    } else {
        window_.removeEventFilter(this);
        if (training_) {
            training_->close();
            training_->deleteLater();
            training_ = nullptr;
        }
        hooks_.AllowResizing(true);
        if (!window_.isMaximized())
            window_.setWindowState((window_.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        window_.activateWindow();
    }
    if (focused && focused->window() == &window_) {
        focused->setFocus(Qt::ActiveWindowFocusReason);
        // The training window opens on the topic of the control in use, not blank until the
        // mouse moves.
        if (on) {
            for (QObject* child : window_.children()) {
                if (auto* help = dynamic_cast<MouseHelp*>(child))
                    help->ShowFocusedTopic();
            }
        }
    }

    switching_ = false;
}

void ContextHelp::ArrangeWindows()
{
    if (!training_)
        return;
    arranging_ = true;
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The training window takes the left 1/3.5 of the screen, the main window the rest; the
    // full height is the outer height, title bar included. On a narrow screen (or a large
    // scale) the training window stays wide enough for its button's caption, up to half.
    const QMargins frame = FrameMargins(training_);
    const int narrowest = training_->NarrowestWidth() + frame.left() + frame.right();
    const int trainingWidth =
        std::min(std::max(int(std::lround(area.width() / 3.5)), narrowest), area.width() / 2);
    SetOuterSize(training_, trainingWidth, area.height());
    PositionForm(training_, 1);

    hooks_.AllowResizing(false);
    window_.setWindowState(window_.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized |
                                                     Qt::WindowFullScreen));
    SetOuterSize(&window_, area.width() - trainingWidth, area.height());
    PositionForm(&window_, 2);
    hooks_.AllowResizing(true);
    hooks_.FireResize();

    trainingFrame_ = FrameMargins(training_);
    mainFrame_ = FrameMargins(&window_);
    arranging_ = false;
}

bool ContextHelp::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Move && type != QEvent::Show && type != QEvent::Resize) || arranging_ ||
        !app_.settings.TrainingMode || !training_)
        return false;
    const QMargins* placedWith = watched == training_.data() ? &trainingFrame_
                                 : watched == &window_       ? &mainFrame_
                                                             : nullptr;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!placedWith || !window ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return false;
    // Moves and resizes by the user keep the frame: they are left alone.
    const QMargins frame = FrameMargins(window);
    if (frame.isNull() || frame == *placedWith)
        return false;
    // The frame has become known: place both windows again by their outer sizes, once the
    // window system has finished this event.
    if (!arrangePending_) {
        arrangePending_ = true;
        QTimer::singleShot(0, this, [this] {
            arrangePending_ = false;
            if (app_.settings.TrainingMode)
                ArrangeWindows();
        });
    }
    return false;
}

void ContextHelp::ProgramClosing()
{
    if (!training_)
        return;
    window_.removeEventFilter(this);
    training_->ExitRequested = nullptr;
    training_->close();
    training_->deleteLater();
    training_ = nullptr;
}

frmTraining* ContextHelp::TrainingWindow() const
{
    return training_;
}

void ContextHelp::FollowMainWindowState()
{
    if (!training_ || !app_.settings.TrainingMode)
        return;
    if (window_.isMinimized())
        training_->showMinimized();
    else if (training_->isMinimized())
        training_->showNormal();
}

} // namespace qrv
