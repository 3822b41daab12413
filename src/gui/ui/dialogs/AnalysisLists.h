#pragma once

#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

class QTreeWidget;
class QWidget;

namespace qrv {

class AppContext;
class Risk;

// Shared by the Where to Act and Profile Health windows.

// The role that holds a row's risk key; the risk is looked up again when it is chosen.
inline constexpr int RiskKeyRole = Qt::UserRole + 1;
// The role that holds a column's number for sorting; texts sort ignoring capitals.
inline constexpr int SortRole = Qt::UserRole;

// A row that sorts numbers as numbers and keeps display order among equal values.
class AnalysisItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override;
};

// A list of whole rows with the given column captions and widths in twips, placed like the
// window builders' controls.
QTreeWidget* AddAnalysisList(QWidget* parent, const QString& name, QRect twips, const QStringList& captions,
                             const QList<int>& widthsTwips);
// Draws a column's texts with their middle left out when they are too long.
class MiddleElidingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Sizes the columns to what they hold and the list's width: every column but `nameColumn` takes
// the width of its contents (at most `widestShare` of the list), the name column the rest, or
// less when its names need less; the last column takes what is left. Long names lose their middle,
// so a risk's own name at the end stays readable; the tooltip holds the whole name.
void FitAnalysisColumns(QTreeWidget* list, int nameColumn, double widestShare = 0.25);
// The risk of a row, when it is still in the profile.
Risk* RiskOfItem(const AppContext& app, const QTreeWidgetItem* item);
// A manager as the details panel shows one: "(not set)" for none or a name not in the staff file.
QString ManagerShown(const AppContext& app, const QString& name);

} // namespace qrv
