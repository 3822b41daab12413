// How a screen reader reads the risk map: the view is a list whose items are its rectangles'
// risks with their shares, largest first.
#include "RiskMapView.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <unordered_map>

namespace qrv {

namespace {

// One list item of the map, known only by its place in the largest-first order. Each call turns
// that place into a cell index through Cell(), so after a new layout the same item may speak for
// another rectangle. The QPointer goes null when the view is destroyed, and every answer is then
// empty.
class RiskMapItemAccessible : public QAccessibleInterface {
public:
    RiskMapItemAccessible(RiskMapView* view, int index) : view_(view), index_(index) {}
    // Valid only while the view exists and the place is still within the laid-out cells.
    bool isValid() const override { return view_ && index_ < int(view_->Cells().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return view_->CellText(Cell());
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The cell's rectangle is in view coordinates; it is mapped to the screen because
        // accessibility rectangles are global.
        const QRect local = view_->Cells()[size_t(Cell())].cell.rect.toAlignedRect();
        return QRect(view_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        // Only the current cell is selected, and it counts as focused only while the view itself
        // has the focus.
        if (isValid() && view_->CurrentCell() == Cell()) {
            state.selected = true;
            state.focused = view_->hasFocus();
        }
        return state;
    }

private:
    qsizetype Cell() const
    {
        const std::vector<qsizetype>& order = view_->CellsLargestFirst();
        // Gives -1 past the end of the order; CellText and the other lookups return nothing for
        // -1.
        return index_ < int(order.size()) ? order[size_t(index_)] : -1;
    }
    QPointer<RiskMapView> view_;
    int index_;
};

// The view as a list whose children are made on first request and cached by place in items_. They
// are registered with QAccessible, so each carries an id, and they are deleted when this interface
// goes.
class RiskMapAccessible : public QAccessibleWidget {
public:
    explicit RiskMapAccessible(RiskMapView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~RiskMapAccessible() override
    {
        for (const auto& [index, id] : items_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(View()->Cells().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Returning the cached interface keeps one object per place, which indexOfChild relies on
        // when it compares pointers.
        const auto found = items_.find(index);
        if (found != items_.end())
            return QAccessible::accessibleInterface(found->second);
        auto* item = new RiskMapItemAccessible(View(), index);
        items_[index] = QAccessible::registerAccessibleInterface(item);
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only children already handed out are searched; any other interface gets -1.
        for (const auto& [index, id] : items_) {
            if (QAccessible::accessibleInterface(id) == child)
                return index;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are screen coordinates. The cell under them is turned into its place in the
        // largest-first order, which is the child number.
        const qsizetype cell = View()->CellAt(View()->mapFromGlobal(QPoint(x, y)));
        const std::vector<qsizetype>& order = View()->CellsLargestFirst();
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i] == cell)
                return child(int(i));
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const std::vector<qsizetype>& order = View()->CellsLargestFirst();
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i] == View()->CurrentCell())
                return child(int(i));
        }
        return nullptr;
    }

private:
    RiskMapView* View() const { return static_cast<RiskMapView*>(widget()); }
    mutable std::unordered_map<int, QAccessible::Id> items_;
};

QAccessibleInterface* RiskMapFactory(const QString& className, QObject* object)
{
    // The class name includes the namespace. Returning null for any other class leaves those
    // objects to Qt's other factories.
    if (className == QLatin1String("qrv::RiskMapView") && object && object->isWidgetType())
        return new RiskMapAccessible(static_cast<RiskMapView*>(object));
    return nullptr;
}

} // namespace

void InstallRiskMapAccessibility()
{
    // The constructor of every view calls this, so the flag makes sure the factory is added only
    // once.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(RiskMapFactory);
        installed = true;
    }
}

} // namespace qrv
