#include "WindowRoutines.h"

#include "Twips.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFont>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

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
    MakeHelpBox(box);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

void MakeHelpBox(QPlainTextEdit* box)
{
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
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

namespace {

// The property that holds the name this routine gave, so a later run may follow a changed label
// but never overwrite a name the program set.
constexpr char kGivenName[] = "qrvGivenAccessibleName";

QString SpokenCaption(QString caption)
{
    QString spoken;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i; // "&x" is x, "&&" is "&"
        spoken += caption[i];
    }
    spoken = spoken.simplified();
    while (spoken.endsWith(u':') || spoken.endsWith(u'.'))
        spoken.chop(1);
    return spoken.trimmed();
}

bool TakesFocusByTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool TakesFocus(const QWidget* widget)
{
    return widget->focusPolicy() != Qt::NoFocus;
}

// The caption a control of this kind already speaks by itself.
bool HasOwnCaption(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !SpokenCaption(button->text()).isEmpty();
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
        return !SpokenCaption(frame->title()).isEmpty();
    return false;
}

// A control that is part of another (the text box of a spin box or an editable list).
bool IsInnerPart(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent) ||
           qobject_cast<const QAbstractItemView*>(parent);
}

constexpr char kNoCaption[] = "qrvNoCaption";

bool IsCaptionLabel(const QLabel* label)
{
    return !label->isHidden() && !label->property(kNoCaption).toBool() && label->pixmap().isNull() && !SpokenCaption(label->text()).isEmpty();
}

// Whether a control other than `control` that takes the focus lies in `between`.
bool ControlBetween(const QWidget* parent, const QWidget* control, const QRect& between)
{
    if (between.isEmpty())
        return false;
    for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling != control && !sibling->isHidden() &&
            (TakesFocusByTab(sibling) || qobject_cast<QGroupBox*>(sibling)) && sibling->geometry().intersects(between))
            return true;
    }
    return false;
}

// The nearest caption on the same line to the left, else the nearest one above, with no other
// control in between.
QLabel* LabelBesideOrAbove(QWidget* control)
{
    QWidget* parent = control->parentWidget();
    if (!parent)
        return nullptr;
    const QRect box = control->geometry();
    QLabel* left = nullptr;
    QLabel* above = nullptr;
    int leftGap = 0;
    int aboveGap = 0;
    const int reach = std::max(box.height() * 3, 60);
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!IsCaptionLabel(label))
            continue;
        const QRect caption = label->geometry();
        const int middle = caption.center().y();
        if (caption.right() <= box.left() + 2 && middle >= box.top() - 2 && middle <= box.bottom() + 2) {
            const int gap = box.left() - caption.right();
            const QRect between(caption.right() + 1, box.top(), gap - 1, box.height());
            if (gap <= reach * 2 && (!left || gap < leftGap) && !ControlBetween(parent, control, between)) {
                left = label;
                leftGap = gap;
            }
        } else if (middle < box.top() && caption.left() < box.right() && caption.right() > box.left()) {
            const int gap = std::max(0, box.top() - caption.bottom());
            const QRect between(box.left(), caption.bottom() + 1, box.width(), gap - 1);
            if (gap <= reach && (!above || gap < aboveGap) && !ControlBetween(parent, control, between)) {
                above = label;
                aboveGap = gap;
            }
        }
    }
    return left ? left : above;
}

// Whether `control` is the one control of `container` that takes the focus.
bool OnlyControlIn(const QWidget* container, const QWidget* control)
{
    const auto inside = container->findChildren<QWidget*>();
    return std::none_of(inside.begin(), inside.end(), [control](const QWidget* each) {
        return each != control && TakesFocus(each) && !IsInnerPart(each) && !control->isAncestorOf(each);
    });
}

// The caption of the tab page or the title of the frame nearest around the control.
QString ContainerCaption(const QWidget* control)
{
    const QWidget* window = control->window();
    for (const QWidget* each = control; each && each != window; each = each->parentWidget()) {
        const QWidget* parent = each->parentWidget();
        if (!parent)
            break;
        // A frame's title names what lies deeper in it; a box straight in a frame takes the title
        // only when it is the frame's one control (a frame of many would name them all alike).
        if (const auto* frame = qobject_cast<const QGroupBox*>(parent);
            frame && (each != control || OnlyControlIn(frame, control))) {
            const QString title = SpokenCaption(frame->title());
            if (!title.isEmpty())
                return title;
        }
        if (qobject_cast<const QStackedWidget*>(parent)) {
            if (const auto* tabs = qobject_cast<const QTabWidget*>(parent->parentWidget())) {
                const int index = tabs->indexOf(const_cast<QWidget*>(each));
                if (index >= 0)
                    return SpokenCaption(tabs->tabText(index));
            }
        }
    }
    return {};
}

// A drop-down list spoken by its name (its label) with the chosen entry as its value: Qt's own
// speaks the chosen entry as its name on Linux, so every list sounded like its first manager.
class DropDownAccessible : public QAccessibleWidget {
public:
    explicit DropDownAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}
    QComboBox* List() const { return static_cast<QComboBox*>(object()); }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(kind); // its own name, else its label's
            return name.isEmpty() ? List()->currentText() : name;
        }
        if (kind == QAccessible::Value)
            return List()->currentText();
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return List()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && List()->view() ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == List()->view() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction(), setFocusAction()};
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            List()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

constexpr char kDecoration[] = "qrvDecoration";

// Reported as invisible and nameless, the state screen readers skip.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

constexpr char kCoveredBy[] = "qrvCoveredBy";

// A label's text, heard only while nothing lies over it.
class CoveredAccessible : public QAccessibleWidget {
public:
    CoveredAccessible(QLabel* label, QWidget* cover)
        : QAccessibleWidget(label, QAccessible::StaticText), label_(label), cover_(cover)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (cover_ && cover_->isVisible())
            state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && label_->accessibleName().isEmpty())
            return label_->text();
        return QAccessibleWidget::text(kind);
    }

private:
    QLabel* label_;
    QPointer<QWidget> cover_;
};

QAccessibleInterface* ProgramAccessibleFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (object->property(kDecoration).toBool())
        return new DecorationAccessible(static_cast<QWidget*>(object));
    if (auto* cover = qvariant_cast<QObject*>(object->property(kCoveredBy)); cover && cover->isWidgetType())
        if (auto* label = qobject_cast<QLabel*>(object))
            return new CoveredAccessible(label, static_cast<QWidget*>(cover));
    if (auto* list = qobject_cast<QComboBox*>(object); list && !list->isEditable())
        return new DropDownAccessible(list);
    // A window of the program's own built on a plain widget (the training window) is a window to
    // a screen reader, not a filler.
    auto* widget = static_cast<QWidget*>(object);
    if (widget->isWindow() && object->metaObject()->superClass() == &QWidget::staticMetaObject &&
        QString::fromLatin1(object->metaObject()->className()).startsWith(QLatin1String("qrv::")))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

class NameOnShowFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow())
                NameControlsAfterLabels(widget);
        }
        return false;
    }
};

// Hands each key press on the watched widget to `handle`, which says whether it took the key.
class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QObject* parent, std::function<bool(const QKeyEvent&)> handle)
        : QObject(parent), handle_(std::move(handle))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && handle_(*static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(const QKeyEvent&)> handle_;
};

} // namespace

void NameControlsAfterLabels(QWidget* window)
{
    if (!window)
        return;
    QHash<QWidget*, QLabel*> buddies;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy())
            buddies.insert(label->buddy(), label);
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->window() != window || !TakesFocus(control) || IsInnerPart(control) ||
            HasOwnCaption(control) || qobject_cast<QLabel*>(control))
            continue;
        const QString current = control->accessibleName();
        if (!current.isEmpty() && current != control->property(kGivenName).toString())
            continue; // named by the program itself
        QString name;
        if (QLabel* label = buddies.value(control))
            name = SpokenCaption(label->text());
        if (name.isEmpty()) {
            if (QLabel* label = LabelBesideOrAbove(control)) {
                name = SpokenCaption(label->text());
                // Tied to its control, so a screen reader also finds the label's relation; a
                // caption with "&" would gain an access key, so it stays free.
                if (!label->buddy() && !buddies.contains(control) && !label->text().contains(u'&')) {
                    label->setBuddy(control);
                    buddies.insert(control, label);
                }
            }
        }
        if (name.isEmpty())
            name = ContainerCaption(control);
        if (name.isEmpty())
            name = SpokenCaption(control->toolTip());
        if (name.isEmpty())
            name = SpokenCaption(window->windowTitle()); // the window's one main box or list
        if (name.isEmpty())
            continue;
        control->setAccessibleName(name);
        control->setProperty(kGivenName, name);
    }
}

void NameControlsOfEveryWindow()
{
    static bool installed = false;
    if (installed || !QApplication::instance())
        return;
    installed = true;
    QApplication::instance()->installEventFilter(new NameOnShowFilter(QApplication::instance()));
    QAccessible::installFactory(ProgramAccessibleFactory);
}

void MarkAsNoCaption(QLabel* label)
{
    label->setProperty(kNoCaption, true);
}

void MarkAsDecoration(QWidget* widget)
{
    widget->setProperty(kDecoration, true);
}

void MarkAsCoveredBy(QLabel* label, QWidget* cover)
{
    label->setProperty(kCoveredBy, QVariant::fromValue(static_cast<QObject*>(cover)));
}

void DescribePicture(QWidget* control, const QString& name, const QString& description)
{
    if (control->accessibleName() != name)
        control->setAccessibleName(name);
    if (control->accessibleDescription() != description)
        control->setAccessibleDescription(description);
}

void OpenMenuFromKeyboard(QAbstractItemView* view, std::function<void(const QPoint&)> show)
{
    view->installEventFilter(new KeyPressFilter(view, [view, show = std::move(show)](const QKeyEvent& key) {
        const bool menuKey = key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier;
        const bool shiftF10 = key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
        if (!menuKey && !shiftF10)
            return false;
        const QRect row = view->visualRect(view->currentIndex());
        const QRect area = view->viewport()->rect();
        QPoint point = row.isValid() ? row.center() : area.topLeft();
        point.setX(std::clamp(point.x(), area.left(), std::max(area.left(), area.left() + 40)));
        show(point);
        return true;
    }));
}

void ChooseRowByDoubleClickOrEnter(QAbstractItemView* view, std::function<void(const QModelIndex&)> choose)
{
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, choose);
    view->installEventFilter(new KeyPressFilter(view, [view, choose = std::move(choose)](const QKeyEvent& key) {
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) || modifiers != Qt::NoModifier)
            return false;
        // The view itself would only emit activated and leave the key to the window's default button.
        const QModelIndex current = view->currentIndex();
        if (!current.isValid())
            return false;
        choose(current);
        return true;
    }));
}

bool MoveFocusWithinWindow(QWidget* window, bool next)
{
    QWidget* start = window->focusWidget() ? window->focusWidget() : window;
    QWidget* each = start;
    // The chain is a ring through every widget of the application's windows.
    for (int steps = 0; steps < 10000; ++steps) {
        each = next ? each->nextInFocusChain() : each->previousInFocusChain();
        if (!each || each == start)
            break;
        if (each->window() == window && each != window && each->isVisibleTo(window) && each->isEnabled() &&
            (each->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !each->focusProxy()) {
            // Of a set of option buttons only the pressed one (or the first) is a stop.
            if (auto* button = qobject_cast<QAbstractButton*>(each);
                button && !button->isChecked() && (button->autoExclusive() || button->group())) {
                const QList<QAbstractButton*> set = button->group() ? button->group()->buttons() : QList<QAbstractButton*>();
                if (std::any_of(set.begin(), set.end(), [window](QAbstractButton* other) {
                        return other->isChecked() && other->isVisibleTo(window);
                    }))
                    continue;
            }
            each->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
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

double ContrastRatio(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& colour) {
        auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& ground, const QColor& desktopText)
{
    constexpr double kReadable = 3.0;
    if (ContrastRatio(wanted, ground) >= kReadable)
        return wanted;
    if (wanted.hslSaturationF() < 0.1)
        return desktopText;
    // Keep the hue (red stays a warning, blue a note); move the lightness away from the ground.
    const bool darkGround = ground.lightnessF() < 0.5;
    for (int step = 1; step <= 10; ++step) {
        const double lightness = darkGround ? 0.5 + step * 0.05 : 0.5 - step * 0.05;
        const QColor candidate = QColor::fromHslF(wanted.hslHueF(), wanted.hslSaturationF(), lightness);
        if (ContrastRatio(candidate, ground) >= kReadable)
            return candidate;
    }
    return desktopText;
}

} // namespace qrv
