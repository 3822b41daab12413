#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QComboBox;
class QListWidget;
class QWidget;

namespace qrv {

// Places a window on the screen: 1-4 the corners (top-left, top-right, bottom-left,
// bottom-right), 5 centred, 6 the whole screen; any other mode leaves it where it is.
void PositionForm(QWidget* window, int mode);

// Every text box selects its whole text when it gets the focus, so typing replaces it.
void SelectAllText(QWidget* textBox);
void SelectAllOnFocus(QWidget* textBox);

// The double quote cannot be typed into the box (free texts are written between quotes in
// profile files); every other key passes unchanged.
void BlockQuoteKey(QWidget* textBox);

QString GetListSelection(const QComboBox* list);
QString GetListSelection(const QListWidget* list);
// Selects the first entry equal to the text ignoring case; none when there is no such entry.
void SelectListItem(QComboBox* list, const QString& text);
void SelectListItem(QListWidget* list, const QString& text);

// The object name of an element of a control array: "lblDaysToGo(1)".
QString ControlArrayName(const char* name, int index);
// A label with its object name and caption.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption);

bool IsChecked(const QAbstractButton* box);
void SetChecked(QAbstractButton* box, bool checked);

} // namespace qrv
