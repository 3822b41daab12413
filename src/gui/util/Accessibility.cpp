// What a screen reader hears: names after the labels, the program's accessible kinds, descriptions.
#include "Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QActionEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QWidget>
#include <algorithm>

namespace qrv {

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

// A drop-down list spoken by its name (its label) with the chosen entry as its value and its
// text: Qt's own speaks the chosen entry as its name on Linux, so every list sounded like its first
// manager, and it offers no text a screen reader could read the entry from.
class DropDownAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DropDownAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}
    QComboBox* List() const { return static_cast<QComboBox*>(object()); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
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

    // The chosen entry as read-only text.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString entry = List()->currentText();
        start = std::clamp(start, 0, int(entry.size()));
        end = end < 0 ? int(entry.size()) : std::clamp(end, start, int(entry.size()));
        return entry.mid(start, end - start);
    }
    int characterCount() const override { return int(List()->currentText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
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

// The list of a drop-down list keeps the chosen entry selected, so a screen reader finds it as
// the list's selected child even while the list is closed.
void SelectChosenEntry(QComboBox* list)
{
    QAbstractItemView* view = list->view();
    if (!view || !view->selectionModel() || !list->model())
        return;
    const QModelIndex chosen = list->model()->index(list->currentIndex(), list->modelColumn(), list->rootModelIndex());
    if (chosen.isValid() && view->selectionModel()->currentIndex() != chosen)
        view->selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
}

constexpr char kFollowsChosenEntry[] = "qrvFollowsChosenEntry";

void FollowChosenEntry(QComboBox* list)
{
    if (list->isEditable() || list->property(kFollowsChosenEntry).toBool())
        return;
    list->setProperty(kFollowsChosenEntry, true);
    // (Qt's list announces its new entry itself, to a listener of value changes.)
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [list] { SelectChosenEntry(list); });
    SelectChosenEntry(list);
}

constexpr char kAnnouncedText[] = "qrvAnnouncedText";

// Tells a screen reader that the entry `action` has a new name in every menu and menu bar that
// shows it (an action also changes when it is enabled or checked: those are not news of its name).
void AnnounceEntryName(QAction* action)
{
    const QVariant announced = action->property(kAnnouncedText);
    if (announced.isValid() && announced.toString() == action->text())
        return;
    action->setProperty(kAnnouncedText, action->text());
    if (!announced.isValid())
        return; // its first text: nothing to correct
    for (QObject* shown : action->associatedObjects()) {
        if (!qobject_cast<QMenu*>(shown) && !qobject_cast<QMenuBar*>(shown))
            continue;
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(shown);
        for (int i = 0; menu && i < menu->childCount(); ++i) {
            QAccessibleInterface* entry = menu->child(i);
            if (entry && entry->object() == action) {
                QAccessibleEvent event(entry, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
                break;
            }
        }
    }
}

void TellBranches(QTreeView* tree);

class NameOnShowFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (widget->isWindow())
                NameControlsAfterLabels(widget);
            if (auto* list = qobject_cast<QComboBox*>(widget))
                FollowChosenEntry(list);
            if (auto* tree = qobject_cast<QTreeView*>(widget))
                TellBranches(tree);
            break;
        case QEvent::WindowTitleChange:
        case QEvent::ModifiedChange:
            // A listener keeps the title it was told; a new one must be announced.
            if (widget->isWindow() && QAccessible::isActive()) {
                QAccessibleEvent changed(widget, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&changed);
            }
            break;
        case QEvent::ActionAdded:
            if (QAction* action = static_cast<QActionEvent*>(event)->action();
                !action->property(kAnnouncedText).isValid())
                action->setProperty(kAnnouncedText, action->text());
            break;
        case QEvent::ActionChanged:
            if ((qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)) && QAccessible::isActive())
                AnnounceEntryName(static_cast<QActionEvent*>(event)->action());
            break;
        default:
            break;
        }
        return false;
    }
};

// The accessible cell of a view's current item, as a screen reader finds it among the view's
// children: in a tree the rows are counted as shown, branches opened.
QAccessibleInterface* CurrentCell(QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(view);
    if (!current.isValid() || !whole || !whole->tableInterface())
        return nullptr;
    int row = current.row();
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        row = -1;
        for (QModelIndex above = current; above.isValid(); above = tree->indexAbove(above))
            ++row;
    }
    return whole->tableInterface()->cellAt(row, current.column());
}

// Tells a screen reader which row has the focus, as a row of its own: the view alone is heard as
// "Risk Hierarchy tree" with no risk.
void AnnounceCurrentCell(QAbstractItemView* view)
{
    if (QAccessibleInterface* cell = CurrentCell(view)) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

constexpr char kTellsBranches[] = "qrvTellsBranches";

// A branch opened or closed by the keyboard is announced: the row's expanded state changes and
// the row is heard again with it.
void TellBranches(QTreeView* tree)
{
    if (tree->property(kTellsBranches).toBool())
        return;
    tree->setProperty(kTellsBranches, true);
    const auto tell = [tree](const QModelIndex& index) {
        if (!QAccessible::isActive() || !tree->hasFocus() || index != tree->currentIndex().siblingAtColumn(0))
            return;
        if (QAccessibleInterface* cell = CurrentCell(tree)) {
            QAccessible::State changed;
            changed.expanded = true;
            changed.collapsed = true;
            QAccessibleStateChangeEvent state(cell, changed);
            QAccessible::updateAccessibility(&state);
        }
        AnnounceCurrentCell(tree);
    };
    QObject::connect(tree, &QTreeView::expanded, tree, tell);
    QObject::connect(tree, &QTreeView::collapsed, tree, tell);
}

// Item views announce their current row as focused even while the keyboard is elsewhere (the
// find box, the Undo key, another window's list): a screen reader then tells the user to type
// into the tree. Such a focus event is dropped; the selection events of the view still tell of
// the new row.
QAccessible::UpdateHandler programUpdateHandler = nullptr;
QAccessible::UpdateHandler earlierUpdateHandler = nullptr;

bool FocusElsewhere(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::Focus)
        return false;
    auto* view = qobject_cast<QAbstractItemView*>(event->object());
    if (!view)
        return false;
    if (QWidget* popup = QApplication::activePopupWidget(); popup && (popup == view->window()))
        return false; // a drop-down list's open list has the keys
    return !view->hasFocus();
}

void ProgramUpdateHandler(QAccessibleEvent* event)
{
    if (FocusElsewhere(event))
        return;
    // The view itself gained the focus: its current row is what the user is on.
    if (auto* view = qobject_cast<QAbstractItemView*>(event->object());
        view && event->type() == QAccessible::Focus && event->child() < 0 && view->currentIndex().isValid()) {
        if (QAccessibleInterface* cell = CurrentCell(view)) {
            QAccessibleEvent focus(cell, QAccessible::Focus);
            ProgramUpdateHandler(&focus);
            return;
        }
    }
    if (earlierUpdateHandler) {
        earlierUpdateHandler(event);
        return;
    }
    // Qt's own delivery runs while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(programUpdateHandler);
}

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
    programUpdateHandler = ProgramUpdateHandler;
    earlierUpdateHandler = QAccessible::installUpdateHandler(programUpdateHandler);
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

} // namespace qrv
