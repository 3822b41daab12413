#pragma once

// The control kit: a window's controls built one line each from their design in twips.

#include <QRect>
#include <QString>
#include <Qt>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qrv {

// A fixed dialog's frame: a title and a close button, no minimise or maximise.
inline constexpr Qt::WindowFlags FixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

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

bool IsChecked(const QAbstractButton* box);
void SetChecked(QAbstractButton* box, bool checked);

} // namespace qrv
