#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>

#include <memory>

namespace qrv {

class ActivityLog;
class Profile;
class Risk;

// The risk tree as the main window's tree view sees it: one top-level row for the top risk,
// each risk's subrisks as its children in display order, each row's text the risk's tree text
// ("Suppliers, Risk 50%"). Texts are computed when the view asks for a row; risk values are
// kept until a change on the risk's path to the top makes them stale.
class RiskTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit RiskTreeModel(Profile& profile, QObject* parent = nullptr);
    ~RiskTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The column's caption, which a screen reader speaks for the tree's one column.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Risk* RiskAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const Risk* risk) const;
    // The risk's tree text, from the values kept by the model.
    QString NodeText(const Risk& risk) const;
    double RiskValue(const Risk& risk) const;
    // What a screen reader says of a row besides its text: its depth in the tree, the top risk
    // being level 1, and how many subrisks it has ("Level 2, 3 subrisks").
    QString LevelText(const Risk& risk) const;

    // After a new or opened profile: every row is built again.
    void ResetProfile();
    // Structural changes, each announced to the view.
    Risk& InsertRisk(Risk& parent, int position, std::unique_ptr<Risk> risk);
    bool RemoveRisk(Risk& risk, ActivityLog* log);
    std::unique_ptr<Risk> TakeRisk(Risk& risk);
    void MoveRisk(Risk& parent, int from, int to);
    // The texts of the risk and every ancestor are recomputed (after a change of a weight, an
    // elimination, a tolerable level or the structure).
    void RefreshRiskPath(const Risk& risk);
    // Only the risk's own text changed (a new name).
    void RefreshRiskText(const Risk& risk);
    // While a branch is replaced outside the model (a profile read into it) and pending events
    // run, the view sees the target without subrisks, showing `text`; the end shows the result.
    void BeginBranchRebuild(Risk& target, const QString& text);
    void EndBranchRebuild();

private:
    void ForgetValues(const Risk& risk);
    // The profile tells of every change of a weight, a flag or the structure, whoever makes it:
    // the kept values go at once, the view is told once the change is complete.
    void OnValueChanged(const Risk& risk);
    void RepaintChanged();

    Profile& profile_;
    mutable QHash<const Risk*, double> values_;
    Risk* rebuilding_ = nullptr;
    QString rebuildingText_;
    QSet<QString> repaintKeys_;
};

} // namespace qrv
