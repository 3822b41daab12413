// The control kit: a window's controls built one line each from their design in twips.
#include "ControlBuilders.h"

#include "KeyboardRoutines.h"
#include "Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace qrv {

// The shown text of the chosen entry, or an empty string while no entry is chosen (current index
// -1).
QString GetListSelection(const QComboBox* list)
{
    return list->currentIndex() < 0 ? QString() : list->currentText();
}

QString GetListSelection(const QListWidget* list)
{
    // An item can be current without being selected, for example after clearSelection, so both
    // must hold before its text counts as the selection.
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void SelectListItem(QComboBox* list, const QString& text)
{
    // MatchFixedString compares whole texts ignoring case and takes the first of duplicate
    // entries; with no match findText gives -1.
    list->setCurrentIndex(list->findText(text, Qt::MatchFixedString)); // -1 clears it
}

void SelectListItem(QListWidget* list, const QString& text)
{
    // A linear search that stops at the first entry equal to the text ignoring case, so among
    // duplicates the earliest wins.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) {
            list->setCurrentRow(i);
            return;
        }
    }
    // With no match, both the current row and any leftover selection are dropped, so
    // GetListSelection then returns an empty string.
    list->setCurrentRow(-1);
    list->clearSelection();
}

QString ControlArrayName(const char* name, int index)
{
    // The name is read as Latin-1; for example ("txtRisk", 3) gives "txtRisk(3)".
    return QString::fromLatin1(name) + u'(' + QString::number(index) + u')';
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString PlainToolTip(const QString& text)
{
    // An ordinary text stays an ordinary tooltip; only one Qt would take for HTML is escaped.
    if (!Qt::mightBeRichText(text))
        return text;
    // The text is escaped and wrapped in a paragraph that Qt shows as written, and
    // WhiteSpaceNoWrap keeps its line from being wrapped.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

QString WithoutAccessKeys(QString text)
{
    // A doubled "&" is shown as one "&" with no access key: "R&D" becomes "R&&D" and is shown as
    // "R&D". Calling this twice on the same text doubles the marks again.
    text.replace(u'&', QStringLiteral("&&"));
    return text;
}

void MakeFixedDialog(QDialog* dialog, const QString& name, const QString& caption, int widthTwips, int heightTwips)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(FixedDialogFlags | Qt::MSWindowsFixedSizeDialogHint);
    // Px turns twips into pixels; the fixed size keeps the user from resizing the dialog.
    dialog->setFixedSize(Px(widthTwips), Px(heightTwips));
    dialog->setModal(true);
    // The controls are measured for the design font, MS Sans Serif 8 pt, whose metrics Liberation
    // Sans shares.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    dialog->setFont(font);
}

namespace {

// Names and places a freshly built control and returns it with its own type, so each builder can
// go on setting it up.
template <typename Control>
Control* Placed(Control* control, const QString& name, QRect twips)
{
    control->setObjectName(name);
    PlaceTwips(control, twips.x(), twips.y(), twips.width(), twips.height());
    return control;
}

} // namespace

QLabel* AddLabel(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    auto* label = Placed(new QLabel(caption, parent), name, twips);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* AddButton(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    auto* button = Placed(new QPushButton(caption, parent), name, twips);
    // In a dialog a focused auto-default button would take the Enter key; these buttons take it
    // only when made the default explicitly.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* AddTextBox(QWidget* parent, const QString& name, QRect twips)
{
    auto* box = Placed(new QLineEdit(parent), name, twips);
    SelectAllOnFocus(box);
    return box;
}

QPlainTextEdit* AddMultiLineBox(QWidget* parent, const QString& name, QRect twips)
{
    auto* box = Placed(new QPlainTextEdit(parent), name, twips);
    // Tab moves to the next control instead of typing a tab character into the box.
    box->setTabChangesFocus(true);
    SelectAllOnFocus(box);
    return box;
}

QPlainTextEdit* AddHelpBox(QWidget* parent, const QString& name, QRect twips)
{
    auto* box = Placed(new QPlainTextEdit(parent), name, twips);
    MakeHelpBox(box);
    // Set after MakeHelpBox, so a help box built here is skipped by Tab and cannot take the focus
    // by clicking; one given its look through MakeHelpBox alone keeps its focus policy.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

void MakeHelpBox(QPlainTextEdit* box)
{
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The box's own palette is copied, changed and set back, so its other colours stay as they
    // were.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QColor(192, 255, 255));
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
    box->setAccessibleName(QStringLiteral("Help"));
}

QCheckBox* AddCheckBox(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    return Placed(new QCheckBox(caption, parent), name, twips);
}

QPushButton* AddOptionButton(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    auto* button = AddButton(parent, name, caption, twips);
    // Checkable keeps the button pressed after a click; auto-exclusive releases its checkable,
    // auto-exclusive siblings under the same parent.
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

QListWidget* AddListBox(QWidget* parent, const QString& name, QRect twips)
{
    return Placed(new QListWidget(parent), name, twips);
}

QComboBox* AddDropDownList(QWidget* parent, const QString& name, QRect twips)
{
    auto* list = Placed(new QComboBox(parent), name, twips);
    list->setEditable(false);
    // The wheel changes nothing unless the list has the focus.
    list->setFocusPolicy(Qt::StrongFocus);
    return list;
}

QGroupBox* AddFrame(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    return Placed(new QGroupBox(caption, parent), name, twips);
}

QString OneLineText(QString text)
{
    // "\r\n" is replaced first so that a Windows line break becomes one blank, not two: "a\r\nb"
    // gives "a b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

bool IsChecked(const QAbstractButton* box)
{
    // A greyed (partly checked) box counts as not ticked.
    if (const auto* check = qobject_cast<const QCheckBox*>(box))
        return check->checkState() == Qt::Checked;
    return box->isChecked();
}

void SetChecked(QAbstractButton* box, bool checked)
{
    // On a check box, true gives the fully ticked state and false the unticked one, never the
    // greyed one.
    box->setChecked(checked);
}

} // namespace qrv
