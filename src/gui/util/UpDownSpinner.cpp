#include "UpDownSpinner.h"

#include <QLineEdit>

namespace qrv {

UpDownSpinner::UpDownSpinner(QWidget* parent) : QSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFrame(false);
    // The value is shown by the text box beside the arrows.
    lineEdit()->hide();
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

void UpDownSpinner::stepBy(int steps)
{
    const int before = value();
    QSpinBox::stepBy(steps);
    if (value() != before)
        emit Stepped(value());
}

} // namespace qrv
