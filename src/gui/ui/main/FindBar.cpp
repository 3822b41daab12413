/*
 * Implements the find bar shown under the risk tree, laid out by hand rather than by a layout.
 * Typing or ticking an option searches from the selected risk, counting that risk itself. Next,
 * Previous, Enter and Shift+Enter search past it instead. Each search builds a RiskFinder over the
 * profile's root, then opens the hit's ancestors, selects the hit through the main window and
 * scrolls to it. Arrange both measures and places the controls, so heightForWidth and resizeEvent
 * share one layout. Showing or hiding the bar calls FireResize on the main window.
 */
#include "FindBar.h"

#include "state/RiskTreeModel.h"
#include "analysis/RiskFinder.h"
#include "frmMain.h"
#include "state/AppContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace qrv {

namespace {

// Gap in pixels between controls and between rows.
constexpr int kSpacing = 4;

} // namespace

FindBar::FindBar(frmMain& window, QWidget* parent) : QWidget(parent), window_(window)
{
    setObjectName(QStringLiteral("barFind"));
    // Created in tab order.
    lblFind_ = new QLabel(QStringLiteral("F&ind:"), this);
    lblFind_->setObjectName(QStringLiteral("lblFind"));
    txtFind_ = new QLineEdit(this);
    txtFind_->setObjectName(QStringLiteral("txtFind"));
    txtFind_->setAccessibleName(QStringLiteral("Find risk"));
    txtFind_->setClearButtonEnabled(true);
    lblFind_->setBuddy(txtFind_);
    chkMatchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
    chkMatchCase_->setObjectName(QStringLiteral("chkMatchCase"));
    // "&t" would share the Tools menu's key.
    chkSearchTexts_ = new QCheckBox(QStringLiteral("Search te&xts too"), this);
    chkSearchTexts_->setObjectName(QStringLiteral("chkSearchTexts"));
    chkSearchTexts_->setToolTip(
        QStringLiteral("Look also in the definition, the notes, the budget and actual texts and the references"));
    cmdFindNext_ = new QPushButton(QStringLiteral("&Next"), this);
    cmdFindNext_->setObjectName(QStringLiteral("cmdFindNext"));
    cmdFindNext_->setToolTip(QStringLiteral("The next matching risk (F3, Enter)"));
    cmdFindPrevious_ = new QPushButton(QStringLiteral("&Previous"), this);
    cmdFindPrevious_->setObjectName(QStringLiteral("cmdFindPrevious"));
    cmdFindPrevious_->setToolTip(QStringLiteral("The matching risk before (Shift+F3)"));
    cmdCloseFind_ = new QToolButton(this);
    cmdCloseFind_->setObjectName(QStringLiteral("cmdCloseFind"));
    cmdCloseFind_->setText(QStringLiteral("\u00d7"));
    cmdCloseFind_->setAutoRaise(true);
    cmdCloseFind_->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    cmdCloseFind_->setAccessibleName(QStringLiteral("Close the find bar"));

    // textEdited fires only for the user's edits, not for text set by code. Each keystroke
    // searches with the selected risk included, so the selection stays put while it still matches.
    connect(txtFind_, &QLineEdit::textEdited, this, [this] { Search(true, true); });
    for (QCheckBox* box : {chkMatchCase_, chkSearchTexts_})
        connect(box, &QCheckBox::toggled, this, [this] { Search(true, true); });
    connect(cmdFindNext_, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(cmdFindPrevious_, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(cmdCloseFind_, &QToolButton::clicked, this, &FindBar::Close);
    // With WidgetWithChildrenShortcut, Escape closes the bar only while the focus is on the bar or
    // one of its controls.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &FindBar::Close);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // The filter catches Enter in the text box, so it searches instead of reaching the line edit.
    txtFind_->installEventFilter(this);
    // The bar starts hidden; Open shows it.
    hide();
}

void FindBar::Open()
{
    if (isHidden()) {
        show();
        // FireResize runs only when the bar's visibility changes, so the main window makes room
        // for it.
        window_.FireResize();
    }
    txtFind_->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets new typing replace it.
    txtFind_->selectAll();
}

void FindBar::Close()
{
    if (isHidden())
        return;
    // The focus goes back to the tree before the bar hides, so it passes through nothing else.
    if (isAncestorOf(QApplication::focusWidget()))
        window_.Tree()->setFocus(Qt::OtherFocusReason);
    hide();
    window_.FireResize();
}

void FindBar::FindNext(bool forwards)
{
    // An empty box gives nothing to search for, so F3 only opens and focuses the bar.
    if (txtFind_->text().isEmpty()) {
        Open();
        return;
    }
    Search(forwards, false);
}

void FindBar::Search(bool forwards, bool includeSelected)
{
    const QString text = txtFind_->text();
    // Emptying the box clears the status bar, so an earlier "No risk matches" message goes away.
    if (text.isEmpty()) {
        window_.ShowStatusMessage(QString());
        return;
    }
    FindOptions options;
    options.matchCase = chkMatchCase_->isChecked();
    options.searchTexts = chkSearchTexts_->isChecked();
    AppContext& app = window_.App();
    const RiskFinder::Hit hit =
        RiskFinder(text, options).FindNext(app.profile.RootRisk(), app.SelectedRisk, forwards, includeSelected);
    if (!hit.risk) {
        window_.ShowStatusMessage(QStringLiteral("No risk matches '") + text + u'\'');
        return;
    }
    // The tree opens the branches above the risk and scrolls to it; the details show it.
    QTreeView* tree = window_.Tree();
    const QModelIndex index = window_.Model().IndexOf(hit.risk);
    // Opens every ancestor, nearest first, so the hit's row can be shown.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        tree->expand(parent);
    window_.SelectRiskNode(hit.risk, true);
    tree->scrollTo(index);
    // After the selection, which clears the status bar.
    if (hit.wrapped)
        window_.ShowStatusMessage(forwards ? QStringLiteral("Reached the end of the tree, continued from the top")
                                           : QStringLiteral("Reached the top of the tree, continued from the end"));
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFind_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift turns the search backwards. Returning true consumes the key so it goes no
            // further.
            FindNext(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int FindBar::Arrange(int width, bool apply) const
{
    // One row when everything fits beside a text box of useful width; otherwise the text box
    // with its label and the close button, and the options and buttons in as many rows below as
    // the width needs, so nothing is cut off in a narrow tree.
    QWidget* const flowing[] = {chkMatchCase_, chkSearchTexts_, cmdFindNext_, cmdFindPrevious_};
    // Example: label 40, close 24 and flowing widths 90, 110, 80 and 90 make fixedInRow 72 and
    // flowingWidth 386. With minimumText 98, one row needs a width of at least 556. At 600 the
    // text box gets 142 and the flowing controls end at 576, where the close button starts. At 400
    // the text box gets 328 and all four flowing controls fit on a second row, giving a height of
    // 2 × rowHeight + 4.
    int rowHeight = std::max({txtFind_->sizeHint().height(), cmdFindNext_->sizeHint().height(),
                              cmdCloseFind_->sizeHint().height()});
    const int labelWidth = lblFind_->sizeHint().width();
    const int closeWidth = cmdCloseFind_->sizeHint().width();
    const int minimumText = fontMetrics().averageCharWidth() * 14;
    int flowingWidth = 0;
    for (const QWidget* widget : flowing)
        flowingWidth += widget->sizeHint().width() + kSpacing;
    const auto place = [&](QWidget* widget, int x, int y, int w) {
        if (!apply)
            return;
        // The text box always fills the row height. Other controls are capped at the row height
        // and centred vertically within it.
        const int h = std::min(rowHeight, widget == txtFind_ ? rowHeight : widget->sizeHint().height());
        // The width is clamped at 0 because textWidth goes negative when the bar is narrower than
        // fixedInRow.
        widget->setGeometry(x, y + (rowHeight - h) / 2, std::max(0, w), h);
    };
    const int fixedInRow = labelWidth + kSpacing + kSpacing + closeWidth;
    const bool oneRow = width >= fixedInRow + minimumText + flowingWidth;
    const int textWidth = width - fixedInRow - (oneRow ? flowingWidth : 0);
    place(lblFind_, 0, 0, labelWidth);
    place(txtFind_, labelWidth + kSpacing, 0, textWidth);
    place(cmdCloseFind_, width - closeWidth, 0, closeWidth);
    int x = oneRow ? labelWidth + kSpacing + textWidth + kSpacing : 0;
    int y = oneRow ? 0 : rowHeight + kSpacing;
    for (QWidget* widget : flowing) {
        // A control wider than the bar is cut to the bar's width. The `x > 0` test means a control
        // never wraps onto a row that holds nothing yet.
        const int w = std::min(widget->sizeHint().width(), width);
        if (!oneRow && x > 0 && x + w > width) {
            x = 0;
            y += rowHeight + kSpacing;
        }
        place(widget, x, y, w);
        x += w + kSpacing;
    }
    // The total height: one row in one-row mode, otherwise the bottom of the last flowing row.
    return y + rowHeight;
}

int FindBar::heightForWidth(int width) const
{
    // With apply false, Arrange only measures and moves nothing.
    return Arrange(width, false);
}

QSize FindBar::sizeHint() const
{
    // The preferred width: every control plus a text box about 30 average characters wide, with
    // six gaps.
    const int width = lblFind_->sizeHint().width() + fontMetrics().averageCharWidth() * 30 + 6 * kSpacing +
                      chkMatchCase_->sizeHint().width() + chkSearchTexts_->sizeHint().width() +
                      cmdFindNext_->sizeHint().width() + cmdFindPrevious_->sizeHint().width() +
                      cmdCloseFind_->sizeHint().width();
    return {width, heightForWidth(width)};
}

void FindBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Laid out again at each resize, using the same calculation that heightForWidth reported.
    Arrange(width(), true);
}

} // namespace qrv
