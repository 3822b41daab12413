#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace qrv {

class AppContext;
class frmTraining;

// What training mode needs of the main window beyond a plain window: its status bar, and
// turning its own resizing of the panels off and on while the windows are arranged.
struct MainWindowHooks {
    std::function<void(const QString& text)> ShowStatusMessage;
    std::function<void(bool allowed)> AllowResizing;
    // Lays the panels out again for the window's new size.
    std::function<void()> FireResize;
};

// The main window's help: topics shown in the status bar and, in training mode, in the
// training window beside the main window; and switching training mode.
class ContextHelp : public QObject {
    Q_OBJECT
public:
    // `window` is the main window; its menu holds the action mnuHelpTrainingMode.
    ContextHelp(QWidget* window, AppContext& app, MainWindowHooks hooks);

    // Shows a main-window topic: in the training window while training mode is on, and in the
    // status bar unless the run started in training mode and no profile has been opened yet.
    void ShowHelpTopic(const QString& topic);
    // The training window's caption (a blank when empty) and text, when it is open.
    void ShowTrainingText(const QString& title, const QString& body);
    // Enters or leaves training mode, stores the mode at once and arranges the windows.
    void SetTrainingMode(bool on);

    // The open training window, or none.
    frmTraining* TrainingWindow() const;
    // Minimises or restores the training window with the main window.
    void FollowMainWindowState();
    // The program ends: the training window goes without leaving training mode, so the next
    // run starts in the mode that was current.
    void ProgramClosing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the training window along the left edge at full screen height and the main window
    // beside it, by their outer sizes as far as their frames are known.
    void ArrangeWindows();

    QWidget& window_;
    AppContext& app_;
    MainWindowHooks hooks_;
    QPointer<frmTraining> training_;
    bool switching_ = false; // closing the training window asks to leave training mode again
    bool arranging_ = false;
    bool arrangePending_ = false;
    // The frames the windows were placed with. A window manager tells a window's frame only
    // once it is mapped (and changes it with the window's state): the placement is then made
    // again.
    QMargins mainFrame_;
    QMargins trainingFrame_;
};

// The help boxes of the dialogs, which show the topic whether or not training mode is on.
// Edit Risk Properties: a topic not in its table empties the box.
void ShowEditRiskHelp(QWidget* txtInfo, const QString& topic);
// Report: a topic not in its table leaves the box as it is.
void ShowReportHelp(QWidget* txtInfo, const QString& topic);
// Options: a topic not in its table empties the box.
void ShowOptionsHelp(QWidget* txtInfo, const QString& topic);

} // namespace qrv
