#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <Qt>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QListWidget;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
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
// A label with its object name and caption. Labels built here show their text as written (plain
// text): Qt would otherwise guess rich text from a risk's name or a path that looks like HTML.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption);

// A text from a profile or a file as a tooltip: a tooltip is shown as rich text whenever its text
// looks like HTML, so such a text is escaped into a paragraph that shows it as written.
QString PlainToolTip(const QString& text);
// A text shown as written on a frame, tab or button, where "&" would mark the next letter as an
// access key.
QString WithoutAccessKeys(QString text);

// --- Window builders: one line per control of a window's design, positions in twips
// (Left, Top, Width, Height), object names as in the design.

// A fixed dialog of that size in twips: a title and a close button only, modal.
void MakeFixedDialog(QDialog* dialog, const QString& name, const QString& caption, int widthTwips, int heightTwips);
QLabel* AddLabel(QWidget* parent, const QString& name, const QString& caption, QRect twips);
QPushButton* AddButton(QWidget* parent, const QString& name, const QString& caption, QRect twips);
// A one-line box that selects its whole text when it gets the focus.
QLineEdit* AddTextBox(QWidget* parent, const QString& name, QRect twips);
// A multi-line box: Tab moves on, the focus selects the whole text.
QPlainTextEdit* AddMultiLineBox(QWidget* parent, const QString& name, QRect twips);
// The read-only pale blue help box beside a dialog's controls; not a Tab stop.
QPlainTextEdit* AddHelpBox(QWidget* parent, const QString& name, QRect twips);
// Gives a multi-line text box the look of a help box (read-only, pale blue, wrapped) and the
// name "Help" for a screen reader.
void MakeHelpBox(QPlainTextEdit* box);
QCheckBox* AddCheckBox(QWidget* parent, const QString& name, const QString& caption, QRect twips);
// An option button drawn as a push button that stays pressed (one of a group: pressing one
// releases the others of the same parent).
QPushButton* AddOptionButton(QWidget* parent, const QString& name, const QString& caption, QRect twips);
QListWidget* AddListBox(QWidget* parent, const QString& name, QRect twips);
// A drop-down list without typing.
QComboBox* AddDropDownList(QWidget* parent, const QString& name, QRect twips);
// A frame with a caption (none for an empty caption).
QGroupBox* AddFrame(QWidget* parent, const QString& name, const QString& caption, QRect twips);
// A one-line text as typed or pasted: line breaks become blanks.
QString OneLineText(QString text);

// --- Screen readers and the keyboard

// The contrast of two colours (1 to 21), as accessibility guidelines measure it.
double ContrastRatio(const QColor& a, const QColor& b);
// A caption colour the design asks for, made lighter (or the desktop's own text colour for
// black) when it would not stand out from `ground`, such as on a dark desktop palette.
QColor ReadableOn(const QColor& wanted, const QColor& ground, const QColor& desktopText);

// Names every control of `window` that takes the focus for screen readers, as a sighted user
// reads it: by the label that has it as its buddy, else by the nearest label to its left or
// above it in the same container (which then becomes its buddy), else by its tab's caption or
// its frame's title. Access-key marks are left out. A name the program set itself is kept;
// names given here follow the labels when the routine runs again.
void NameControlsAfterLabels(QWidget* window);
// Runs NameControlsAfterLabels for every window of the application each time one is shown, and
// has drop-down lists speak their label as their name and the chosen entry as their value.
void NameControlsOfEveryWindow();
// A label that shows a value rather than naming the box beside it.
void MarkAsNoCaption(QLabel* label);
// A widget that only decorates (a headline's shadow copy): a screen reader passes over it, so
// nothing is spoken twice.
void MarkAsDecoration(QWidget* widget);
// A label that a view lies over while the view is shown: a screen reader hears it only while
// the view is hidden. Marked before the label has a text.
void MarkAsCoveredBy(QLabel* label, QWidget* cover);
// The name and description a screen reader speaks for a control that shows its value only as a
// picture (a bar, a chart, a status picture).
void DescribePicture(QWidget* control, const QString& name, const QString& description);
// The context-menu key (and Shift+F10) on `view` runs `show` with the point, in the view's
// viewport, where the menu belongs: beside its current entry.
void OpenMenuFromKeyboard(QAbstractItemView* view, std::function<void(const QPoint&)> show);
// Choosing a row of `view`: a double-click on it, or Return or Enter on the current row, runs
// `choose` with that row. The key is taken by the list, so it does not also press the window's
// default button; with no current row it passes on as usual.
void ChooseRowByDoubleClickOrEnter(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose);

// Tab and Shift+Tab within `window` only: Qt's focus chain runs on from a window into the tool
// windows it owns (and back), without making them active.
bool MoveFocusWithinWindow(QWidget* window, bool next);

bool IsChecked(const QAbstractButton* box);
void SetChecked(QAbstractButton* box, bool checked);

} // namespace qrv
