#include "AnalysisLists.h"

#include "state/AppContext.h"
#include "util/Twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace qrv {

bool AnalysisItem::operator<(const QTreeWidgetItem& other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QVariant mine = data(column, SortRole);
    const QVariant theirs = other.data(column, SortRole);
    if (mine.isValid() && theirs.isValid()) {
        if (mine.toDouble() != theirs.toDouble())
            return mine.toDouble() < theirs.toDouble();
    } else {
        const int order = text(column).compare(other.text(column), Qt::CaseInsensitive);
        if (order != 0)
            return order < 0;
    }
    // Equal values keep the order the rows were filled in (column 0 holds it).
    return data(0, SortRole).toDouble() < other.data(0, SortRole).toDouble();
}

void MiddleElidingDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideMiddle;
}

namespace {

// Fits the columns again when the list changes width.
class RefitOnResize final : public QObject {
public:
    RefitOnResize(QTreeWidget* list, std::function<void()> refit) : QObject(list), refit_(std::move(refit)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            refit_();
        return false;
    }

private:
    std::function<void()> refit_;
};

// The width a column's caption needs. Qt's hint keeps room for the sort arrow on every column;
// only the sorted column draws one, and that room would leave the narrow number columns mostly
// empty while a risk's name is cut.
int CaptionWidth(QHeaderView* header, int column)
{
    if (!header->isSortIndicatorShown() || header->sortIndicatorSection() == column)
        return header->sectionSizeHint(column);
    header->setSortIndicatorShown(false);
    const int width = header->sectionSizeHint(column);
    header->setSortIndicatorShown(true);
    return width;
}

} // namespace

void FitAnalysisColumns(QTreeWidget* list, int nameColumn, double widestShare)
{
    QHeaderView* header = list->header();
    if (!dynamic_cast<MiddleElidingDelegate*>(list->itemDelegateForColumn(nameColumn))) {
        list->setItemDelegateForColumn(nameColumn, new MiddleElidingDelegate(list));
        // Once per list: the arrow moves with the sorted column, and the name column takes the
        // width the list gains or loses.
        auto refit = [list, nameColumn, widestShare] { FitAnalysisColumns(list, nameColumn, widestShare); };
        QObject::connect(header, &QHeaderView::sortIndicatorChanged, list, refit);
        list->installEventFilter(new RefitOnResize(list, refit));
    }
    // The width the rows have, with room for a vertical scroll bar that more rows bring (read from
    // the list's own width: the window may not be shown yet).
    const int available = list->contentsRect().width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const int widest = int(available * widestShare);
    const QAbstractItemView* view = list; // the width its rows ask for is public here
    auto contentWidth = [view, header](int column) {
        return std::max(view->sizeHintForColumn(column), CaptionWidth(header, column));
    };
    int others = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (column == nameColumn)
            continue;
        const int width = std::min(contentWidth(column), widest);
        header->resizeSection(column, width);
        others += width;
    }
    const int rest = std::max(available - others, CaptionWidth(header, nameColumn));
    header->resizeSection(nameColumn, std::min(contentWidth(nameColumn), rest));
}

QTreeWidget* AddAnalysisList(QWidget* parent, const QString& name, QRect twips, const QStringList& captions,
                             const QList<int>& widthsTwips)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    PlaceTwips(list, twips.x(), twips.y(), twips.width(), twips.height());
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels(captions);
    list->header()->setStretchLastSection(true);
    for (int i = 0; i < widthsTwips.size(); ++i)
        list->setColumnWidth(i, Px(widthsTwips[i]));
    return list;
}

Risk* RiskOfItem(const AppContext& app, const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    return app.profile.GetRiskByKey(item->data(0, RiskKeyRole).toString());
}

QString ManagerShown(const AppContext& app, const QString& name)
{
    if (name.isEmpty() || !app.profile.FindEmployeeByName(name))
        return QStringLiteral("(not set)");
    return app.profile.FindEmployeeByName(name)->Name;
}

} // namespace qrv
