#include "UpDownSpinner.h"

#include <QLineEdit>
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

void UpDownSpinner::stepBy(int steps)
{
    // A click at a limit still counts as a click: the value is applied again.
    QSpinBox::stepBy(steps);
    emit Stepped(value());
}

void UpDownSpinner::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

} // namespace qrv
