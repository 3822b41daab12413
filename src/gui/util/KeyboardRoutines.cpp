// Keyboard routines: focus moves, select-all, the menu key and Enter on lists, keys a box refuses.
#include "KeyboardRoutines.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace qrv {

void SelectAllText(QWidget* textBox)
{
    if (auto* line = qobject_cast<QLineEdit*>(textBox))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(textBox))
        plain->selectAll();
    else if (auto* rich = qobject_cast<QTextEdit*>(textBox))
        rich->selectAll();
}

namespace {

class SelectAllFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* widget = static_cast<QWidget*>(watched);
            // In a box of many lines a click places the caret: selecting all there made the
            // next key replace a whole definition. Only Tab selects all of it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool multiLine = qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
            if (multiLine && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
                return false;
            // After the mouse press that gave the focus, which would otherwise place the cursor.
            QTimer::singleShot(0, widget, [widget] { SelectAllText(widget); });
        }
        return false;
    }
};

} // namespace

void SelectAllOnFocus(QWidget* textBox)
{
    textBox->installEventFilter(new SelectAllFilter(textBox));
}

namespace {

class WheelUnlessFocusedFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus();
    }
};

} // namespace

void IgnoreWheelUnlessFocused(QWidget* control)
{
    // The wheel would otherwise give the control the focus and change its value in one turn.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelUnlessFocusedFilter(control));
}

namespace {

class QuoteKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text().contains(u'"');
    }
};

} // namespace

void BlockQuoteKey(QWidget* textBox)
{
    textBox->installEventFilter(new QuoteKeyFilter(textBox));
}

namespace {

// Hands each key press on the watched widget to `handle`, which says whether it took the key.
class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QObject* parent, std::function<bool(const QKeyEvent&)> handle)
        : QObject(parent), handle_(std::move(handle))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && handle_(*static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(const QKeyEvent&)> handle_;
};

} // namespace

namespace {

// A menu opened from the keyboard starts on its first entry: a screen reader then says where the
// keys are, instead of nothing until Down.
class FirstEntryOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && event->type() == QEvent::Show && !menu->activeAction()) {
            QTimer::singleShot(0, menu, [menu] {
                for (QAction* action : menu->actions()) {
                    if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                        menu->setActiveAction(action);
                        break;
                    }
                }
            });
        }
        return false;
    }
};

} // namespace

void OpenMenuFromKeyboard(QAbstractItemView* view, std::function<void(const QPoint&)> show)
{
    view->installEventFilter(new KeyPressFilter(view, [view, show = std::move(show)](const QKeyEvent& key) {
        const bool menuKey = key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier;
        const bool shiftF10 = key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
        if (!menuKey && !shiftF10)
            return false;
        const QRect row = view->visualRect(view->currentIndex());
        const QRect area = view->viewport()->rect();
        QPoint point = row.isValid() ? row.center() : area.topLeft();
        point.setX(std::clamp(point.x(), area.left(), std::max(area.left(), area.left() + 40)));
        FirstEntryOnShow firstEntry;
        QCoreApplication::instance()->installEventFilter(&firstEntry);
        show(point);
        QCoreApplication::instance()->removeEventFilter(&firstEntry);
        return true;
    }));
}

void ChooseRowByDoubleClickOrEnter(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose)
{
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, choose);
    view->installEventFilter(new KeyPressFilter(view, [view, choose = std::move(choose)](const QKeyEvent& key) {
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) || modifiers != Qt::NoModifier)
            return false;
        // The view itself would only emit activated and leave the key to the window's default button.
        const QModelIndex current = view->currentIndex();
        if (!current.isValid())
            return false;
        choose(current);
        return true;
    }));
}

bool MoveFocusWithinWindow(QWidget* window, bool next)
{
    QWidget* start = window->focusWidget() ? window->focusWidget() : window;
    QWidget* each = start;
    // The chain is a ring through every widget of the application's windows.
    for (int steps = 0; steps < 10000; ++steps) {
        each = next ? each->nextInFocusChain() : each->previousInFocusChain();
        if (!each || each == start)
            break;
        if (each->window() == window && each != window && each->isVisibleTo(window) && each->isEnabled() &&
            (each->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !each->focusProxy()) {
            // Of a set of option buttons only the pressed one (or the first) is a stop.
            if (auto* button = qobject_cast<QAbstractButton*>(each);
                button && !button->isChecked() && (button->autoExclusive() || button->group())) {
                const QList<QAbstractButton*> set = button->group() ? button->group()->buttons() : QList<QAbstractButton*>();
                if (std::any_of(set.begin(), set.end(), [window](QAbstractButton* other) {
                        return other->isChecked() && other->isVisibleTo(window);
                    }))
                    continue;
            }
            each->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace qrv
