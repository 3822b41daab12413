#pragma once

// Where windows go on the screen, and the program's design font.

class QWidget;

namespace qrv {

// The program's font, Liberation Sans 8 pt (metric twin of the font the windows were designed
// for), for every window of the application.
void ApplyDesignFont();

// Places a window on the screen: 1-4 the corners (top-left, top-right, bottom-left,
// bottom-right), 5 centred, 6 the whole screen; any other mode leaves it where it is.
void PositionForm(QWidget* window, int mode);

} // namespace qrv
