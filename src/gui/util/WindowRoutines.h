#pragma once

#include <QString>
#include <Qt>

class QAbstractButton;
class QLabel;
class QComboBox;
class QListWidget;
class QWidget;

namespace qrv {

// The program's font, Liberation Sans 8 pt (metric twin of the font the windows were designed
// for), for every window of the application.
void ApplyDesignFont();

// Places a window on the screen: 1-4 the corners (top-left, top-right, bottom-left,
// bottom-right), 5 centred, 6 the whole screen; any other mode leaves it where it is.
void PositionForm(QWidget* window, int mode);

// Every text box selects its whole text when it gets the focus, so typing replaces it.
void SelectAllText(QWidget* textBox);
// A box of many lines selects all only when reached by Tab; a click places the caret.
void SelectAllOnFocus(QWidget* textBox);

// A list or box whose value the mouse wheel must not change while the user merely scrolls past:
// the wheel acts only once it has the focus.
void IgnoreWheelUnlessFocused(QWidget* control);

// A fixed dialog's frame: a title and a close button, no minimise or maximise.
inline constexpr Qt::WindowFlags FixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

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
