/*
 * Draws a risk and its subrisks as nested rectangles laid out by LayOutRiskMap, and lets the mouse
 * and keyboard move a current rectangle, zoom in and out, and choose a risk. Layout is lazy:
 * Invalidate and resizes only mark the cells stale, and every reader goes through Cells(), which
 * lays them out again on the next look. The zoom path and the current rectangle are kept as risk
 * keys and resolved against the profile at each layout, so a removed risk falls back to an
 * ancestor or to the top. RiskChosen and TopChanged report to the owning window, and
 * AnnounceCurrent keeps screen readers in step with the numbering used by RiskMapAccessible.
 */
#include "RiskMapView.h"

#include "model/Profile.h"
#include "util/NumberText.h"
#include "util/ControlBuilders.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace qrv {

namespace {

// Given to the layout as the frame width of each rectangle.
constexpr int kFramePixels = 2;

} // namespace

// The view keeps only a reference, so the profile must outlive it.
RiskMapView::RiskMapView(Profile& profile, QWidget* parent) : QWidget(parent), profile_(profile)
{
    setObjectName(QStringLiteral("picRiskMap"));
    // Strong focus lets both Tab and a click give the view the arrow and zoom keys.
    setFocusPolicy(Qt::StrongFocus);
    // Draw always fills the whole area white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 160);
    setAccessibleName(QStringLiteral("Risk Map"));
    setProperty("printAsDrawn", true);
    setAccessibleDescription(QStringLiteral("The risks as rectangles, each sized by its share of the value; "
                                            "largest first"));
    InstallRiskMapAccessibility();
}

// The zoom path becomes this one key, and the current rectangle becomes the top itself. A null
// risk empties the path, so TopRisk falls back to the profile's root.
void RiskMapView::ShowRisk(const Risk* risk)
{
    topKeys_.clear();
    if (risk)
        topKeys_.append(risk->Key());
    currentKey_ = risk ? risk->Key() : QString();
    Invalidate();
    if (TopChanged)
        TopChanged();
}

Risk* RiskMapView::TopRisk() const
{
    // The last branch zoomed into that is still in the profile.
    for (qsizetype i = topKeys_.size() - 1; i >= 0; --i) {
        if (Risk* risk = profile_.GetRiskByKey(topKeys_[i]))
            return risk;
    }
    return &profile_.RootRisk();
}

// Cell 0 is the top and has no parent (-1). Rejecting cell <= 0 therefore ignores no cell, the top
// itself, and a leaf lying directly under the top, whose parent is 0.
bool RiskMapView::ZoomInto(qsizetype cell)
{
    const auto& cells = Cells();
    if (cell < 0 || cell >= qsizetype(cells.size()))
        return false;
    // A leaf opens the branch that holds it.
    if (!cells[size_t(cell)].cell.hasSubrisks)
        cell = cells[size_t(cell)].cell.parent;
    if (cell <= 0)
        return false;
    // The branch entered also becomes current, so the highlight starts on the new top.
    topKeys_.append(cells[size_t(cell)].key);
    currentKey_ = cells[size_t(cell)].key;
    Invalidate();
    if (TopChanged)
        TopChanged();
    return true;
}

// Keys for removed risks may trail the path. For example, with path [A, B, C] and C removed, the
// top is B; the loop drops C, then B is dropped, leaving A as the top.
bool RiskMapView::ZoomOut()
{
    const Risk* top = TopRisk();
    // Back to the branch the map was opened on, then out of it further up the tree.
    while (topKeys_.size() > 1 && profile_.GetRiskByKey(topKeys_.last()) != top)
        topKeys_.removeLast();
    if (topKeys_.size() > 1)
        topKeys_.removeLast();
    else if (top->Parent())
        topKeys_ = QStringList{top->Parent()->Key()};
    else
        return false;
    // The branch just left becomes current, so the highlight marks where the user came from.
    currentKey_ = top->Key();
    Invalidate();
    if (TopChanged)
        TopChanged();
    return true;
}

void RiskMapView::SetToday(QDate today)
{
    today_ = today;
    Invalidate();
}

void RiskMapView::SetLevels(int levels)
{
    // Out-of-range requests are pulled in, for example 0 becomes 1 and 25 becomes 20.
    levels_ = std::clamp(levels, 1, 20);
    Invalidate();
}

// Layout is deferred until Cells() is next called, normally from the repaint that update() asks
// for.
void RiskMapView::Invalidate()
{
    stale_ = true;
    update();
}

const std::vector<RiskMapView::Shown>& RiskMapView::Cells() const
{
    // The size check also catches a resize made before resizeEvent has run, for example when
    // drawing straight after setGeometry.
    if (stale_ || laidOutFor_ != size())
        LayOut();
    return cells_;
}

// Logically const, so all the layout results are mutable. The header height is one font line plus
// 4 px, the same strip Draw paints for a branch, and a branch needs room for its header plus 8 px.
void RiskMapView::LayOut() const
{
    stale_ = false;
    laidOutFor_ = size();
    const Risk& top = *TopRisk();
    RiskMapOptions options;
    options.area = QRectF(0, 0, width(), height());
    options.levels = levels_;
    options.headerHeight = fontMetrics().height() + 4;
    options.frame = kFramePixels;
    options.minimumBranch = options.headerHeight + 8;
    options.today = today_;
    const std::vector<RiskMapCell> laidOut = LayOutRiskMap(top, options);
    cells_.clear();
    cells_.reserve(laidOut.size());
    for (const RiskMapCell& each : laidOut) {
        Shown shown{each, each.risk->Key(), each.risk->Name()};
        // Dropping the pointer makes sure nothing later dereferences a risk the profile may have
        // deleted; the key and name are copied instead.
        shown.cell.risk = nullptr;
        cells_.push_back(std::move(shown));
    }
    topName_ = top.Name();
    // The top first (it holds everything), then by share; equal shares in drawing order.
    largestFirst_.resize(cells_.size());
    for (size_t i = 0; i < largestFirst_.size(); ++i)
        largestFirst_[i] = qsizetype(i);
    // The sort is descending by share and stable, so equal shares keep their drawing order.
    std::stable_sort(largestFirst_.begin(), largestFirst_.end(), [this](qsizetype a, qsizetype b) {
        return cells_[size_t(a)].cell.share > cells_[size_t(b)].cell.share;
    });
    // current_ is not mutable, so the layout casts away const to restore it from the saved key.
    auto* self = const_cast<RiskMapView*>(this);
    // If the current key is not among the new cells, for example the risk was removed or lies
    // deeper than the shown levels, the top becomes current.
    self->current_ = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i].key == currentKey_) {
            self->current_ = qsizetype(i);
            break;
        }
    }
}

// Out-of-range indexes are ignored. The key is saved so the same risk stays current through the
// next layout.
void RiskMapView::SetCurrentCell(qsizetype cell)
{
    const auto& cells = Cells();
    if (cell < 0 || cell >= qsizetype(cells.size()))
        return;
    current_ = cell;
    currentKey_ = cells[size_t(cell)].key;
    update();
    AnnounceCurrent();
}

qsizetype RiskMapView::CellAt(QPointF point) const
{
    const auto& cells = Cells();
    // The search runs from the last cell to the first because later cells are drawn over earlier
    // ones; the innermost rectangle under the point wins. It gives -1 outside all cells.
    for (qsizetype i = qsizetype(cells.size()) - 1; i >= 0; --i) {
        if (cells[size_t(i)].cell.rect.contains(point))
            return i;
    }
    return -1;
}

Risk* RiskMapView::RiskOfCell(qsizetype cell) const
{
    const auto& cells = Cells();
    if (cell < 0 || cell >= qsizetype(cells.size()))
        return nullptr;
    // Returns null for a bad index or a risk no longer in the profile.
    return profile_.GetRiskByKey(cells[size_t(cell)].key);
}

const std::vector<qsizetype>& RiskMapView::CellsLargestFirst() const
{
    // Called only so that the order is laid out and current before it is returned.
    Cells();
    return largestFirst_;
}

QString RiskMapView::CellText(qsizetype cell) const
{
    const auto& cells = Cells();
    if (cell < 0 || cell >= qsizetype(cells.size()))
        return {};
    const Shown& shown = cells[size_t(cell)];
    QString text = shown.name + QStringLiteral(", ");
    // The top has no parent and so no share. It reads as just its name, risk value and lowercased
    // status.
    if (shown.cell.parent >= 0)
        text += MapShareText(shown.cell.share) + QStringLiteral(" of ") + topName_ + QStringLiteral(", ");
    return text + QStringLiteral("risk ") + NumberToText(shown.cell.value) + QStringLiteral("%, ") +
           MapStatusText(shown.cell.status).toLower();
}

// Draws the cells in layout order, so a subrisk is painted over its branch.
void RiskMapView::Draw(QPainter& painter, QSize size) const
{
    painter.fillRect(QRect(QPoint(), size), Qt::white);
    painter.setFont(font());
    const auto& cells = Cells();
    if (size != laidOutFor_) {
        // Another size (a picture, a page): drawn as laid out here, scaled.
        painter.scale(double(size.width()) / std::max(1, laidOutFor_.width()),
                      double(size.height()) / std::max(1, laidOutFor_.height()));
    }
    const QFont plain = painter.font();
    const QFontMetrics metrics(plain);
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const int lineHeight = metrics.height();
    const QPen border(Qt::white, 1);
    for (const Shown& shown : cells) {
        const RiskMapCell& cell = shown.cell;
        const QRectF rect = cell.rect;
        const QColor fill(MapStatusFill(cell.status));
        painter.fillRect(rect, fill);
        if (cell.status == MapStatus::Eliminated)
            painter.fillRect(rect, QBrush(QColor(136, 136, 136), Qt::BDiagPattern));
        // The top (depth 0) has no white border; every rectangle inside it is outlined.
        if (cell.depth > 0) {
            painter.setPen(border);
            painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        const QString value = NumberToText(cell.value) + u'%';
        // A branch gets a header strip one line plus 4 px high. That matches the headerHeight the
        // layout reserved. The bold label is elided to the width minus the 3 px margins on each
        // side.
        if (cell.branchShown) {
            const QRectF header(rect.left(), rect.top(), rect.width(), lineHeight + 4);
            painter.fillRect(header, QColor(MapStatusHeaderFill(cell.status)));
            painter.setFont(bold);
            painter.setPen(Qt::white);
            const QString label = boldMetrics.elidedText(shown.name + u' ' + value, Qt::ElideRight,
                                                         int(header.width()) - 6);
            painter.drawText(header.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             label);
            painter.setFont(plain);
        } else if (rect.height() >= lineHeight + 2 && rect.width() >= 24) {
            painter.setPen(QColor(MapStatusInk(cell.status)));
            const QRectF inside = rect.adjusted(3, 1, -3, -1);
            const QString name = metrics.elidedText(shown.name, Qt::ElideRight, int(inside.width()));
            // A name that shrinks to nothing or to a lone ellipsis says nothing, so the rectangle
            // is left without text.
            if (name.isEmpty() || name == QStringLiteral("\u2026"))
                continue;
            painter.drawText(QRectF(inside.left(), inside.top(), inside.width(), lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
            // The value goes on a second line only when two lines fit and the value fits whole.
            if (inside.height() >= 2 * lineHeight && metrics.horizontalAdvance(value) <= inside.width())
                painter.drawText(QRectF(inside.left(), inside.top() + lineHeight, inside.width(), lineHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, value);
        }
    }
}

void RiskMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn at the view's own size, so no scaling applies here.
    Draw(painter, size());
    const auto& cells = Cells();
    if (current_ >= 0 && current_ < qsizetype(cells.size()) && !cells.empty()) {
        // The current rectangle: a dark frame inside a light one, seen on every fill.
        const QRectF rect = cells[size_t(current_)].cell.rect.adjusted(1, 1, -1, -1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
        // The inner white line is dashed while the view has the focus and solid otherwise.
        painter.setPen(QPen(Qt::white, 1, hasFocus() ? Qt::DashLine : Qt::SolidLine));
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    }
}

void RiskMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The next Cells() lays out again for the new size.
    stale_ = true;
}

void RiskMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A click outside every cell does nothing. RiskChosen is called only if the cell's risk still
    // exists in the profile.
    const qsizetype cell = CellAt(event->position());
    if (cell < 0)
        return;
    SetCurrentCell(cell);
    if (RiskChosen)
        if (Risk* risk = RiskOfCell(cell))
            RiskChosen(risk);
}

void RiskMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ZoomInto(CellAt(event->position()));
}

void RiskMapView::keyPressEvent(QKeyEvent* event)
{
    // With Alt held, Up zooms out and Down zooms into the current rectangle; without it, the
    // arrows move the current rectangle.
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        return Move(-1, 0);
    case Qt::Key_Right:
        return Move(1, 0);
    case Qt::Key_Up:
        if (alt) {
            ZoomOut();
            return;
        }
        return Move(0, -1);
    case Qt::Key_Down:
        if (alt) {
            ZoomInto(current_);
            return;
        }
        return Move(0, 1);
    case Qt::Key_Backspace:
        ZoomOut();
        return;
    case Qt::Key_PageDown: { // into the current branch: its largest subrisk
        const auto& cells = Cells();
        // Nothing happens when the current rectangle has no subrisk shown.
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].cell.parent == current_)
                return SetCurrentCell(qsizetype(i));
        }
        return;
    }
    case Qt::Key_PageUp:
        // The top has parent -1, so Page Up does nothing there.
        if (current_ >= 0 && current_ < qsizetype(Cells().size()) && Cells()[size_t(current_)].cell.parent >= 0)
            SetCurrentCell(Cells()[size_t(current_)].cell.parent);
        return;
    case Qt::Key_Home:
        return SetCurrentCell(0);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (RiskChosen)
            if (Risk* risk = RiskOfCell(current_))
                RiskChosen(risk);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// dx and dy form a unit direction such as (1, 0). "along" is the distance ahead in that direction,
// and a cell must be more than 0.5 ahead to count. "across" is the sideways distance. Moving right
// from centre (100, 50), a cell at (160, 50) scores 60 + 2×0 = 60 and one at (130, 80) scores 30 +
// 2×30 = 90, so the first is chosen.
void RiskMapView::Move(int dx, int dy)
{
    const auto& cells = Cells();
    if (current_ < 0 || current_ >= qsizetype(cells.size()))
        return;
    const RiskMapCell& from = cells[size_t(current_)].cell;
    const QPointF centre = from.rect.center();
    // The nearest rectangle in that direction: a sibling first, else one of the same level,
    // else any; sideways distance counts double.
    const auto nearest = [&](auto accept) {
        qsizetype best = -1;
        double bestScore = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (qsizetype(i) == current_ || !accept(cells[i].cell))
                continue;
            const QPointF to = cells[i].cell.rect.center();
            const double along = (to.x() - centre.x()) * dx + (to.y() - centre.y()) * dy;
            if (along <= 0.5)
                continue;
            const double across = std::abs((to.x() - centre.x()) * dy) + std::abs((to.y() - centre.y()) * dx);
            const double score = along + 2 * across;
            if (best < 0 || score < bestScore) {
                best = qsizetype(i);
                bestScore = score;
            }
        }
        return best;
    };
    // Each wider pass runs only if the narrower one found nothing in that direction.
    qsizetype next = nearest([&](const RiskMapCell& cell) { return cell.parent == from.parent; });
    if (next < 0)
        next = nearest([&](const RiskMapCell& cell) { return cell.depth == from.depth; });
    if (next < 0)
        next = nearest([](const RiskMapCell&) { return true; });
    if (next >= 0)
        SetCurrentCell(next);
}

bool RiskMapView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The help position is local to the view. A point off every cell gives -1 and so no risk,
        // which hides any tooltip.
        const qsizetype cell = CellAt(help->pos());
        const Risk* risk = RiskOfCell(cell);
        if (!risk) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // A risk was found, so the cell index is valid here.
        const Shown& shown = Cells()[size_t(cell)];
        // Passing the cell's rectangle makes Qt hide the tooltip once the pointer leaves that
        // rectangle.
        QToolTip::showText(help->globalPos(), PlainToolTip(RiskMapDescription(*risk, shown.cell, topName_)), this,
                           shown.cell.rect.toAlignedRect());
        return true;
    }
    return QWidget::event(event);
}

void RiskMapView::AnnounceCurrent()
{
    // Nothing is sent unless an accessibility client is active and the view has the focus.
    if (!QAccessible::isActive() || !hasFocus())
        return;
    const std::vector<qsizetype>& order = CellsLargestFirst();
    const auto at = std::find(order.begin(), order.end(), current_);
    if (at == order.end())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    // The child number is the place in the largest-first order, the same numbering
    // RiskMapAccessible gives its items.
    focus.setChild(int(at - order.begin()));
    QAccessible::updateAccessibility(&focus);
}

void RiskMapView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repaints so the current frame switches to its dashed, focused look.
    update();
    AnnounceCurrent();
}

} // namespace qrv
