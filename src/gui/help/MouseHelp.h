#pragma once

#include "HelpTopics.h"

#include <QHash>
#include <QObject>
#include <QPoint>

#include <functional>
#include <span>

class QWidget;

namespace qrv {

// Help that follows the mouse in one window: moving the mouse over a control runs that control's
// handler, typically showing its topic. A control's inner parts (a list's viewport, a spinner's
// arrows, a tab container's strip and pages) count as the control; a named control without help
// shows nothing, also where it lies on top of a control that has help.
// The keyboard gets the same help: a control reached by Tab, Shift+Tab or an access key shows its
// topic as the mouse entering it does.
class MouseHelp : public QObject {
public:
    // Receives the mouse position in screen coordinates.
    using Handler = std::function<void(QPoint globalPosition)>;
    using FocusHandler = std::function<void()>;

    explicit MouseHelp(QWidget* window);

    // Every control of the window named in the table shows its topic through `show`.
    void AddTable(std::span<const ControlTopic> table, const std::function<void(const QString&)>& show);
    // The control (and its inner parts) runs `handler`, and `onFocus` when it gains the focus (a
    // handler that depends on the mouse position has no place there); replaces earlier handlers.
    void Add(QWidget* control, Handler handler, FocusHandler onFocus = {});
    // Only the focus: for a window whose mouse help has means of its own.
    void AddFocus(QWidget* control, FocusHandler onFocus);

    // Shows the topic of the control that has the window's focus, as if the keyboard had just
    // reached it (training mode turned on with the focus resting somewhere).
    void ShowFocusedTopic();

    // The window's controls whose object name is `name` or an element "name(n)" of that array.
    static QList<QWidget*> FindControls(QWidget* window, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* widget);
    void FocusEntered(const QWidget* focused);

    QWidget* window_;
    QHash<const QWidget*, Handler> handlers_;
    QHash<const QWidget*, FocusHandler> focusHandlers_;
    QHash<const QWidget*, const QWidget*> pages_; // pages of a tab container: part of it
};

// Shows the help of `window`'s controls through `show`, as listed in `table`.
MouseHelp* AttachMouseHelp(QWidget* window, std::span<const ControlTopic> table,
                           const std::function<void(const QString&)>& show);

} // namespace qrv
