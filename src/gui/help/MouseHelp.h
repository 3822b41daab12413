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
class MouseHelp : public QObject {
public:
    // Receives the mouse position in screen coordinates.
    using Handler = std::function<void(QPoint globalPosition)>;

    explicit MouseHelp(QWidget* window);

    // Every control of the window named in the table shows its topic through `show`.
    void AddTable(std::span<const ControlTopic> table, const std::function<void(const QString&)>& show);
    // The control (and its inner parts) runs `handler`; replaces an earlier handler.
    void Add(QWidget* control, Handler handler);

    // The window's controls whose object name is `name` or an element "name(n)" of that array.
    static QList<QWidget*> FindControls(QWidget* window, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* widget);

    QWidget* window_;
    QHash<const QWidget*, Handler> handlers_;
    QHash<const QWidget*, const QWidget*> pages_; // pages of a tab container: part of it
};

// Shows the help of `window`'s controls through `show`, as listed in `table`.
MouseHelp* AttachMouseHelp(QWidget* window, std::span<const ControlTopic> table,
                           const std::function<void(const QString&)>& show);

} // namespace qrv
