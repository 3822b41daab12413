#include "MouseHelp.h"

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

} // namespace

MouseHelp::MouseHelp(QWidget* window) : QObject(window), window_(window) {}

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
        if (entry.topic) {
            const QString topic = QString::fromLatin1(entry.topic);
            handler = [show, topic](QPoint) { show(topic); };
        } else {
            handler = [](QPoint) {};
        }
        for (QWidget* control : FindControls(window_, QString::fromLatin1(entry.control)))
            Add(control, handler);
    }
}

void MouseHelp::Add(QWidget* control, Handler handler)
{
    handlers_.insert(control, std::move(handler));
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        for (int i = 0; i < tabs->count(); ++i)
            pages_.insert(tabs->widget(i), control);
    }
    Watch(control);
    for (QWidget* part : control->findChildren<QWidget*>())
        Watch(part);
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
