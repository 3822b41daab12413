#include "UpDownSpinner.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWheelEvent>

namespace qrv {

UpDownSpinner::UpDownSpinner(QWidget* parent) : QSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFrame(false);
    // Only a click on the arrows steps it: no focus for the keyboard, no wheel.
    setFocusPolicy(Qt::NoFocus);
    // The value is shown by the text box beside the arrows.
    lineEdit()->hide();
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

void UpDownSpinner::TakeKeyboard()
{
    keyboard_ = true;
    setFocusPolicy(Qt::StrongFocus);
}

void UpDownSpinner::stepBy(int steps)
{
    // A click at a limit still counts as a click: the value is applied again.
    QSpinBox::stepBy(steps);
    typed_.clear();
    emit Stepped(value());
}

void UpDownSpinner::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void UpDownSpinner::focusInEvent(QFocusEvent* event)
{
    typed_.clear();
    QSpinBox::focusInEvent(event);
    update();
}

void UpDownSpinner::focusOutEvent(QFocusEvent* event)
{
    QSpinBox::focusOutEvent(event);
    update();
}

void UpDownSpinner::keyPressEvent(QKeyEvent* event)
{
    if (!keyboard_) {
        QSpinBox::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && text.front() >= u'0' && text.front() <= u'9') {
        // The digits typed so far make the value; one that would pass the maximum starts anew.
        typed_ += text;
        if (typed_.size() > 9 || typed_.toInt() > maximum())
            typed_ = text;
        const int typedValue = typed_.toInt();
        if (typedValue >= minimum() && typedValue != value()) {
            setValue(typedValue);
            emit Stepped(value());
        }
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Backspace && !typed_.isEmpty()) {
        typed_.chop(1);
        const int typedValue = typed_.toInt();
        if (!typed_.isEmpty() && typedValue >= minimum() && typedValue != value()) {
            setValue(typedValue);
            emit Stepped(value());
        }
        event->accept();
        return;
    }
    typed_.clear();
    // The hidden text box must not take letters or editing keys; Up, Down, Page Up and Page Down
    // step, Enter and Escape go on to the dialog.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        QSpinBox::keyPressEvent(event);
        return;
    default:
        event->ignore();
        return;
    }
}

void UpDownSpinner::paintEvent(QPaintEvent* event)
{
    QSpinBox::paintEvent(event);
    // Without a text of its own the focus must be drawn, or nobody sees where the keys go.
    if (keyboard_ && hasFocus()) {
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

} // namespace qrv
