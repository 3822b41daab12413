#pragma once

#include <QObject>

namespace qrv {

class AppContext;
class Risk;
class frmMain;

// The commands of the "Risk" and "Order" menus that change the shape of the tree: add, rename,
// delete, copy, cut, paste and move, with the internal clipboard.
class HierarchyCommands : public QObject {
    Q_OBJECT
public:
    HierarchyCommands(frmMain& window, AppContext& app);

    void ShowEditRiskDialog(bool adding, bool showReferences);
    // A new last subrisk of the selected risk with the values of `filled` (a risk not in the tree).
    // The new risk; none when no risk is selected.
    Risk* AddNewSubrisk(const Risk& filled);
    void RenameSelectedRisk();
    // True when the branch was deleted.
    bool DeleteSelectedRisk(bool silent);
    void CopySelectedRisk();
    void CutSelectedRisk();
    // Inserts a fresh copy of the clipboard branch under the selected risk: as its last subrisk,
    // or next to `sibling` (before it or after it).
    void PasteClipboardRisk(bool asLastChild, Risk* sibling, bool before);
    void MoveSelectedRisk(bool down);
    void ClearClipboard();

private:
    frmMain& window_;
    AppContext& app_;
};

} // namespace qrv
