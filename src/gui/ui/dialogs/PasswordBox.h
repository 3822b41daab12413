#pragma once

#include <QLineEdit>

namespace qrv {

// A password text box: one "*" for each character, nothing offered to the clipboard, and the
// whole text selected when it gets the focus.
QLineEdit* CreatePasswordBox(QWidget* parent, const QString& objectName);

// The grey of the log-on and password windows.
void SetWindowGrey(QWidget* window);

} // namespace qrv
