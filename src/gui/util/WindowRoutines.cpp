#include "WindowRoutines.h"

#include "Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

namespace qrv {

void ApplyDesignFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    QApplication::setFont(font);
}

void PositionForm(QWidget* window, int mode)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    switch (mode) {
    case 1:
        window->move(area.topLeft());
        break;
    case 2:
        window->move(area.right() + 1 - size.width(), area.top());
        break;
    case 3:
        window->move(area.left(), area.bottom() + 1 - size.height());
        break;
    case 4:
        window->move(area.right() + 1 - size.width(), area.bottom() + 1 - size.height());
        break;
    case 5:
        window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
        break;
    case 6: {
        // The frame (title bar included) fills the area; the inner area is smaller by the frame.
        const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
        window->move(area.topLeft());
        window->resize(area.size() - frameExtra);
        break;
    }
    default:
        break;
    }
}

void SelectAllText(QWidget* textBox)
{
    if (auto* line = qobject_cast<QLineEdit*>(textBox))
        line->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(textBox))
        plain->selectAll();
    else if (auto* rich = qobject_cast<QTextEdit*>(textBox))
        rich->selectAll();
}

namespace {

class SelectAllFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* widget = static_cast<QWidget*>(watched);
            // In a box of many lines a click places the caret: selecting all there made the
            // next key replace a whole definition. Only Tab selects all of it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool multiLine = qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget);
            if (multiLine && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
                return false;
            // After the mouse press that gave the focus, which would otherwise place the cursor.
            QTimer::singleShot(0, widget, [widget] { SelectAllText(widget); });
        }
        return false;
    }
};

} // namespace

void SelectAllOnFocus(QWidget* textBox)
{
    textBox->installEventFilter(new SelectAllFilter(textBox));
}

namespace {

class WheelUnlessFocusedFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus();
    }
};

} // namespace

void IgnoreWheelUnlessFocused(QWidget* control)
{
    // The wheel would otherwise give the control the focus and change its value in one turn.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelUnlessFocusedFilter(control));
}

namespace {

class QuoteKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text().contains(u'"');
    }
};

} // namespace

void BlockQuoteKey(QWidget* textBox)
{
    textBox->installEventFilter(new QuoteKeyFilter(textBox));
}

QString GetListSelection(const QComboBox* list)
{
    return list->currentIndex() < 0 ? QString() : list->currentText();
}

QString GetListSelection(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void SelectListItem(QComboBox* list, const QString& text)
{
    list->setCurrentIndex(list->findText(text, Qt::MatchFixedString)); // -1 clears it
}

void SelectListItem(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) {
            list->setCurrentRow(i);
            return;
        }
    }
    list->setCurrentRow(-1);
    list->clearSelection();
}

QString ControlArrayName(const char* name, int index)
{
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
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

QString WithoutAccessKeys(QString text)
{
    text.replace(u'&', QStringLiteral("&&"));
    return text;
}

void MakeFixedDialog(QDialog* dialog, const QString& name, const QString& caption, int widthTwips, int heightTwips)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(FixedDialogFlags | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(Px(widthTwips), Px(heightTwips));
    dialog->setModal(true);
    // The controls are measured for the design font, MS Sans Serif 8 pt, whose metrics Liberation
    // Sans shares.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    dialog->setFont(font);
}

namespace {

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
    box->setTabChangesFocus(true);
    SelectAllOnFocus(box);
    return box;
}

QPlainTextEdit* AddHelpBox(QWidget* parent, const QString& name, QRect twips)
{
    auto* box = Placed(new QPlainTextEdit(parent), name, twips);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QColor(192, 255, 255));
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
    return box;
}

QCheckBox* AddCheckBox(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    return Placed(new QCheckBox(caption, parent), name, twips);
}

QPushButton* AddOptionButton(QWidget* parent, const QString& name, const QString& caption, QRect twips)
{
    auto* button = AddButton(parent, name, caption, twips);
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
    box->setChecked(checked);
}

} // namespace qrv
