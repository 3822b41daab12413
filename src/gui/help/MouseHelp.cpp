#include "MouseHelp.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabWidget>
#include <QWidget>

namespace qrv {

namespace {

// Qt names some inner parts of its widgets ("qt_scrollarea_viewport"); our controls all carry
// names of their own.
bool IsNamedControl(const QWidget* widget)
{
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

// Whether a Tab or Shift+Tab key press is on its way. The program moves the focus with the reason
// "Tab" too (a hidden control passes it on): only the user's own Tab shows a topic.
class TabKeyWatch : public QObject {
public:
    static bool Pressed()
    {
        static TabKeyWatch* watch = [] {
            auto* made = new TabKeyWatch(qApp);
            qApp->installEventFilter(made);
            return made;
        }();
        return watch->pressed_;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            pressed_ = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        } else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonPress) {
            pressed_ = false;
        }
        return false;
    }

private:
    using QObject::QObject;
    bool pressed_ = false;
};

} // namespace

MouseHelp::MouseHelp(QWidget* window) : QObject(window), window_(window)
{
    TabKeyWatch::Pressed(); // watching from now on
}

QList<QWidget*> MouseHelp::FindControls(QWidget* window, const QString& name)
{
    const QRegularExpression element(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(name) + QStringLiteral("(\\(\\d+\\))?")));
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->objectName() == name || element.match(widget->objectName()).hasMatch())
            controls.append(widget);
    }
    return controls;
}

void MouseHelp::AddTable(std::span<const ControlTopic> table, const std::function<void(const QString&)>& show)
{
    for (const ControlTopic& entry : table) {
        Handler handler;
        FocusHandler onFocus;
        if (entry.topic) {
            const QString topic = QString::fromLatin1(entry.topic);
            handler = [show, topic](QPoint) { show(topic); };
            onFocus = [show, topic] { show(topic); };
        } else {
            handler = [](QPoint) {};
            onFocus = [] {};
        }
        for (QWidget* control : FindControls(window_, QString::fromLatin1(entry.control)))
            Add(control, handler, onFocus);
    }
}

void MouseHelp::Add(QWidget* control, Handler handler, FocusHandler onFocus)
{
    handlers_.insert(control, std::move(handler));
    if (onFocus)
        focusHandlers_.insert(control, std::move(onFocus));
    else
        focusHandlers_.remove(control);
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        for (int i = 0; i < tabs->count(); ++i)
            pages_.insert(tabs->widget(i), control);
    }
    Watch(control);
    for (QWidget* part : control->findChildren<QWidget*>())
        Watch(part);
}

void MouseHelp::AddFocus(QWidget* control, FocusHandler onFocus)
{
    focusHandlers_.insert(control, std::move(onFocus));
    QList<QWidget*> parts = control->findChildren<QWidget*>();
    parts << control;
    for (QWidget* widget : parts) {
        widget->removeEventFilter(this);
        widget->installEventFilter(this);
    }
}

void MouseHelp::FocusEntered(const QWidget* focused)
{
    // From the focused widget (perhaps an inner part, such as a spinner's text box) out to the
    // control that has help, as for the mouse.
    for (const QWidget* each = focused; each && each != window_; each = each->parentWidget()) {
        if (const auto handler = focusHandlers_.constFind(each); handler != focusHandlers_.constEnd()) {
            const FocusHandler run = *handler; // it may let events run that change the table
            run();
            return;
        }
        if (pages_.contains(each))
            continue;
        if (IsNamedControl(each))
            return; // a control without help of its own (or only by the mouse's position)
    }
}

void MouseHelp::ShowFocusedTopic()
{
    if (const QWidget* focused = window_->focusWidget())
        FocusEntered(focused);
}

void MouseHelp::Watch(QWidget* widget)
{
    // Mouse moves reach a widget without a pressed button only while it tracks the mouse.
    widget->setMouseTracking(true);
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
}

bool MouseHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The keyboard's moves: Tab, Shift+Tab and access keys. The program's own moves, a window
        // coming back to the front, a closed menu or a click leave the help as it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ShortcutFocusReason ||
            ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && TabKeyWatch::Pressed()))
            FocusEntered(qobject_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() != QEvent::MouseMove)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A move that a child passed on to its parent has been seen already where it happened.
    if (!widget || widget->childAt(mouse->position().toPoint()))
        return false;
    for (const QWidget* each = widget; each && each != window_; each = each->parentWidget()) {
        if (const auto handler = handlers_.constFind(each); handler != handlers_.constEnd()) {
            const Handler run = *handler; // it may let events run that change the table
            run(mouse->globalPosition().toPoint());
            return false;
        }
        if (pages_.contains(each))
            continue;
        if (IsNamedControl(each))
            return false; // a control without help of its own
    }
    return false;
}

MouseHelp* AttachMouseHelp(QWidget* window, std::span<const ControlTopic> table,
                           const std::function<void(const QString&)>& show)
{
    auto* help = new MouseHelp(window);
    help->AddTable(table, show);
    return help;
}

} // namespace qrv
