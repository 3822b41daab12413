#pragma once

#include <QLineEdit>

namespace qrv {

// A password text box: one "*" for each character, nothing offered to the clipboard, and the
// whole text selected when it gets the focus.
QLineEdit* CreatePasswordBox(QWidget* parent, const QString& objectName);

// Empties a password box and overwrites the characters it held. Copies of its text taken before
// must be let go first (WipeSecret), or the box's buffer is still shared and cannot be wiped.
void WipePasswordBox(QLineEdit* box);

// The grey of the log-on and password windows.
void SetWindowGrey(QWidget* window);

} // namespace qrv
