#pragma once

class QString;

namespace qrv {

class Risk;

// What a step of the history asks of the window that shows the profile: the steps change the
// profile through the tree model, and the window shows where they happened. The main window
// implements it.
class HistoryView {
public:
    virtual ~HistoryView() = default;

    // Selects the risk, opens its branch and shows it, with fresh values up to the top.
    virtual void ShowTouchedRisk(Risk& risk) = 0;
    // The risk's subrisks shown and deeper levels closed, as a paste shows a branch.
    virtual void ShowChildren(Risk* risk) = 0;
    // The risk's branch closed in the tree.
    virtual void CollapseRisk(const Risk& risk) = 0;
    // The staff file changed: the managers' lists and the selected risk are shown again.
    virtual void ShowStaffChange() = 0;
    // The first panel of the status bar.
    virtual void ShowStatusMessage(const QString& text) = 0;

protected:
    HistoryView() = default;
    HistoryView(const HistoryView&) = default;
    HistoryView& operator=(const HistoryView&) = default;
};

} // namespace qrv
