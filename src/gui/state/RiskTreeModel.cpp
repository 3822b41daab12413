/*
 * Adapts the profile's risk tree to Qt's item model: each index carries the Risk itself as its
 * internal pointer, and a single top-level row holds the root risk. Risk values are folded
 * bottom-up on demand and cached in values_. Any change the profile reports, or that the
 * structural methods make, drops the cached values along the risk's path to the top, and the view
 * is told to repaint that path. Structural edits must go through InsertRisk, TakeRisk, RemoveRisk
 * and MoveRisk so that Qt's begin/end notifications bracket the change to the tree. Between
 * BeginBranchRebuild and EndBranchRebuild, the target's children are hidden from the view.
 */
#include "RiskTreeModel.h"

#include "model/Profile.h"
#include "util/ControlBuilders.h"
#include "util/ControlCharacters.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qrv {

RiskTreeModel::RiskTreeModel(Profile& profile, QObject* parent) : QAbstractItemModel(parent), profile_(profile)
{
    // The first callback forgets the path's values and schedules a repaint. The second drops the
    // cached value of the risk it is given, so that its pointer is not found in values_ again.
    profile_.SetRiskObserver([this](const Risk& risk) { OnValueChanged(risk); },
                             [this](const Risk& risk) { values_.remove(&risk); });
}

RiskTreeModel::~RiskTreeModel()
{
    // Clears both callbacks so the profile no longer calls into a model that is being destroyed.
    profile_.SetRiskObserver({}, {});
}

void RiskTreeModel::OnValueChanged(const Risk& risk)
{
    // Only the first change after a repaint queues a call; later changes only add their keys to
    // the pending set.
    ForgetValues(risk);
    // The caller may be in the middle of a row insertion or removal: the view hears of it later.
    if (repaintKeys_.isEmpty())
        QMetaObject::invokeMethod(this, &RiskTreeModel::RepaintChanged, Qt::QueuedConnection);
    // Keys are kept rather than pointers, so a risk that is gone by the time of the repaint is
    // simply not found by GetRiskByKey.
    repaintKeys_.insert(risk.Key());
}

void RiskTreeModel::RepaintChanged()
{
    // The pending set is emptied before anything is emitted, so a change reported during the
    // repaint queues a fresh call instead of being lost.
    const QSet<QString> keys = std::exchange(repaintKeys_, {});
    QSet<const Risk*> done;
    for (const QString& key : keys) {
        // Each path to the top is told once, however many of its risks changed.
        for (const Risk* each = profile_.GetRiskByKey(key); each && !done.contains(each); each = each->Parent()) {
            done.insert(each);
            // A parentless risk that is not the profile's root gets no valid index and is skipped.
            const QModelIndex index = IndexOf(each);
            if (index.isValid())
                emit dataChanged(index, index, {Qt::DisplayRole, Qt::ToolTipRole});
        }
    }
}

namespace {

// Treats GetIndex as one-based: an index of 3 gives row 2, and a negative index is taken as row 0.
int PositionAmongSiblings(const Risk& risk)
{
    int siblings = 0;
    const int index = risk.GetIndex(siblings);
    return index < 0 ? 0 : index - 1;
}

} // namespace

// Only column 0 exists. The invisible root has one row, the root risk, and a risk being rebuilt
// hands out no child indexes.
QModelIndex RiskTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, &profile_.RootRisk()) : QModelIndex();
    const Risk* risk = RiskAt(parent);
    if (!risk || risk == rebuilding_ || row >= risk->SubriskCount())
        return {};
    return createIndex(row, 0, risk->SubriskAt(row));
}

QModelIndex RiskTreeModel::parent(const QModelIndex& child) const
{
    const Risk* risk = RiskAt(child);
    // The root risk has no parent, so its parent is the invalid index, which makes it a top-level
    // row.
    if (!risk || !risk->Parent())
        return {};
    return IndexOf(risk->Parent());
}

int RiskTreeModel::rowCount(const QModelIndex& parent) const
{
    // The invisible root always holds exactly one row, matching index().
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    const Risk* risk = RiskAt(parent);
    // A rebuild target reports no children, even though its subrisks still exist, which matches
    // index().
    return risk && risk != rebuilding_ ? risk->SubriskCount() : 0;
}

int RiskTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant RiskTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Risk");
    return {};
}

QVariant RiskTreeModel::data(const QModelIndex& index, int role) const
{
    const Risk* risk = RiskAt(index);
    if (!risk)
        return {};
    if (role == Qt::DisplayRole)
        return risk == rebuilding_ ? rebuildingText_ : NodeText(*risk);
    if (role == Qt::ToolTipRole)
        return PlainToolTip(risk == rebuilding_ ? rebuildingText_ : NodeText(*risk));
    if (role == Qt::AccessibleDescriptionRole) {
        // Where the row stands among its siblings, as a screen reader says "3 of 7".
        QString text = LevelText(*risk);
        // Example: "Level 2, 3 subrisks" for row 2 of 7 becomes "Level 2, 3 of 7, 3 subrisks",
        // inserted just after the first comma.
        const int siblings = rowCount(index.parent());
        return text.insert(text.indexOf(u',') + 1, QStringLiteral(" %1 of %2,").arg(index.row() + 1).arg(siblings));
    }
    return {};
}

QString RiskTreeModel::LevelText(const Risk& risk) const
{
    // Starts at 1 for the root and adds one for each ancestor.
    int level = 1;
    for (const Risk* each = risk.Parent(); each; each = each->Parent())
        ++level;
    // A rebuild target counts no subrisks, matching what rowCount shows.
    const int subrisks = &risk == rebuilding_ ? 0 : risk.SubriskCount();
    const QString count = subrisks == 0   ? QStringLiteral("no subrisks")
                          : subrisks == 1 ? QStringLiteral("1 subrisk")
                                          : QStringLiteral("%1 subrisks").arg(subrisks);
    return QStringLiteral("Level %1, %2").arg(level).arg(count);
}

Risk* RiskTreeModel::RiskAt(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Risk*>(index.internalPointer()) : nullptr;
}

QModelIndex RiskTreeModel::IndexOf(const Risk* risk) const
{
    if (!risk)
        return {};
    if (!risk->Parent())
        return risk == &profile_.RootRisk() ? createIndex(0, 0, const_cast<Risk*>(risk)) : QModelIndex();
    return createIndex(PositionAmongSiblings(*risk), 0, const_cast<Risk*>(risk));
}

double RiskTreeModel::RiskValue(const Risk& risk) const
{
    // The values_ cache is mutable because this const method fills it.
    if (const auto it = values_.constFind(&risk); it != values_.constEnd())
        return *it;
    // The same fold as Risk::CalculateRisk, without recursion, stopping at values already known:
    // after an edit only the path to the top is computed again, each level from its children.
    struct Frame {
        // Each frame holds the next child to visit and running sums of value times weight and of
        // weight. Example: leaves at 100 (weight 2) and 0 (weight 1) leave 200 and 3 for
        // CombineRiskValue.
        const Risk* risk;
        size_t next;
        double weighted;
        double weights;
    };
    std::vector<Frame> stack{{&risk, 0, 0.0, 0.0}};
    double value = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const auto& children = frame.risk->Subrisks();
        if (frame.next < children.size()) {
            const Risk* child = children[frame.next++].get();
            // A cached child adds its value at once, without descending into its branch.
            if (const auto it = values_.constFind(child); it != values_.constEnd()) {
                frame.weighted += *it * child->Weight();
                frame.weights += child->Weight();
            } else {
                // frame is not used after this push_back, which may move the stack's elements.
                stack.push_back({child, 0, 0.0, 0.0});
            }
            continue;
        }
        const Risk* done = frame.risk;
        // All children are folded. A risk without subrisks is 100 or 0 according to its flag.
        value = done->HasSubrisks() ? CombineRiskValue(frame.weighted, frame.weights)
                                    : (done->Is100PerCentRisk() ? 100.0 : 0.0);
        // Every node computed on the way is cached, not only the one asked for.
        values_.insert(done, value);
        stack.pop_back();
        // The finished value is folded into its parent frame with the child's weight.
        if (!stack.empty()) {
            stack.back().weighted += value * done->Weight();
            stack.back().weights += done->Weight();
        }
    }
    // The last frame popped is the starting risk, so value is its result.
    return value;
}

QString RiskTreeModel::NodeText(const Risk& risk) const
{
    // Isolated, so a direction control inside the name cannot turn ", Risk 100%" around.
    return IsolatedName(risk.Name()) + QStringLiteral(", Risk ") + QString::number(qint64(RiskValue(risk))) + u'%';
}

void RiskTreeModel::ResetProfile()
{
    // Cache, pending repaints and any rebuild state are all cleared inside the reset, so the view
    // rebuilds from a clean model.
    beginResetModel();
    values_.clear();
    repaintKeys_.clear();
    rebuilding_ = nullptr;
    rebuildingText_.clear();
    endResetModel();
}

void RiskTreeModel::ForgetValues(const Risk& risk)
{
    for (const Risk* each = &risk; each; each = each->Parent())
        values_.remove(each);
}

Risk& RiskTreeModel::InsertRisk(Risk& parent, int position, std::unique_ptr<Risk> risk)
{
    // Out-of-range positions are clamped: -1 inserts first, and anything past the end appends.
    position = std::clamp(position, 0, parent.SubriskCount());
    beginInsertRows(IndexOf(&parent), position, position);
    Risk& added = parent.InsertSubrisk(position, std::move(risk));
    endInsertRows();
    // The parent's value and its ancestors' values change with the new child.
    RefreshRiskPath(parent);
    return added;
}

std::unique_ptr<Risk> RiskTreeModel::TakeRisk(Risk& risk)
{
    Risk* parent = risk.Parent();
    if (!parent)
        return nullptr;
    // The row is read before the risk is detached, while it still has siblings.
    const int position = PositionAmongSiblings(risk);
    // Values of the branch die with it; stale pointers must not be found again.
    ForEachPreOrder(risk, [this](const Risk& each, int) { values_.remove(&each); });
    beginRemoveRows(IndexOf(parent), position, position);
    std::unique_ptr<Risk> taken = parent->TakeSubrisk(position);
    endRemoveRows();
    RefreshRiskPath(*parent);
    return taken;
}

bool RiskTreeModel::RemoveRisk(Risk& risk, ActivityLog* log)
{
    Risk* parent = risk.Parent();
    if (!parent)
        return false;
    const int position = PositionAmongSiblings(risk);
    ForEachPreOrder(risk, [this](const Risk& each, int) { values_.remove(&each); });
    beginRemoveRows(IndexOf(parent), position, position);
    // Removal goes by key. The returned flag is passed through unchanged.
    const bool removed = parent->RemoveSubrisk(risk.Key(), log);
    endRemoveRows();
    RefreshRiskPath(*parent);
    return removed;
}

void RiskTreeModel::MoveRisk(Risk& parent, int from, int to)
{
    // Same rows, negative rows and rows past the end are ignored without telling the view.
    if (from == to || from < 0 || to < 0 || from >= parent.SubriskCount() || to >= parent.SubriskCount())
        return;
    const QModelIndex parentIndex = IndexOf(&parent);
    // Qt counts the destination before the move: one further down when moving down.
    beginMoveRows(parentIndex, from, from, parentIndex, to > from ? to + 1 : to);
    parent.MoveSubrisk(from, to);
    endMoveRows();
}

void RiskTreeModel::RefreshRiskPath(const Risk& risk)
{
    ForgetValues(risk);
    // Emits for the risk and each ancestor up to the root, since each value depends on the ones
    // below it.
    for (const Risk* each = &risk; each; each = each->Parent()) {
        const QModelIndex index = IndexOf(each);
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void RiskTreeModel::RefreshRiskText(const Risk& risk)
{
    const QModelIndex index = IndexOf(&risk);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::ToolTipRole});
}

void RiskTreeModel::BeginBranchRebuild(Risk& target, const QString& text)
{
    // Only one branch is rebuilt at a time, so a pending one is finished first.
    EndBranchRebuild();
    const QModelIndex index = IndexOf(&target);
    const int rows = target.SubriskCount();
    // Values of the old branch die with it; stale pointers must not be found again.
    for (const auto& subrisk : target.Subrisks())
        ForEachPreOrder(*subrisk, [this](const Risk& each, int) { values_.remove(&each); });
    if (rows > 0)
        beginRemoveRows(index, 0, rows - 1);
    // Set between begin and end, so rowCount already reports 0 when endRemoveRows checks the new
    // count.
    rebuilding_ = &target;
    rebuildingText_ = text;
    if (rows > 0)
        endRemoveRows();
    // The target's own row now shows text in place of its tree text.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::ToolTipRole});
}

void RiskTreeModel::EndBranchRebuild()
{
    if (!rebuilding_)
        return;
    Risk& target = *rebuilding_;
    // Counts the target's new subrisks, whatever replaced the old ones.
    const int rows = target.SubriskCount();
    if (rows > 0)
        beginInsertRows(IndexOf(&target), 0, rows - 1);
    // Cleared between begin and end, so the view sees the full child count at endInsertRows.
    rebuilding_ = nullptr;
    rebuildingText_.clear();
    if (rows > 0)
        endInsertRows();
    // The target's value and its ancestors' values are recomputed from the new branch.
    RefreshRiskPath(target);
}

} // namespace qrv
