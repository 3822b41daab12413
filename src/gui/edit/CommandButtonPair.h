#pragma once

class QPushButton;

namespace qrv {

// Eliminate Risk and Reinstate Risk: two checkable buttons showing which state a risk is in,
// each of which is a command (it asks for a note). Qt's exclusive buttons press the neighbour an
// arrow key moves to and drop the unchecked one from the Tab order; these do neither. Arrows move
// the focus between the two, Space, Enter or the access key presses, the pressed one stays
// pressed when clicked again, and both stay Tab stops whatever was answered.
void MakeCommandButtonPair(QPushButton* first, QPushButton* second);

} // namespace qrv
