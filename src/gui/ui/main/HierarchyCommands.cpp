#include "HierarchyCommands.h"

#include "frmMain.h"

namespace qrv {

HierarchyCommands::HierarchyCommands(frmMain& window, AppContext& app) : QObject(&window), window_(window), app_(app)
{
}

void HierarchyCommands::ShowEditRiskDialog(bool, bool) {}
void HierarchyCommands::AddNewSubrisk(const Risk&) {}
void HierarchyCommands::RenameSelectedRisk() {}
void HierarchyCommands::DeleteSelectedRisk(bool) {}
void HierarchyCommands::CopySelectedRisk() {}
void HierarchyCommands::CutSelectedRisk() {}
void HierarchyCommands::PasteClipboardRisk(bool, Risk*, bool) {}
void HierarchyCommands::MoveSelectedRisk(bool) {}
void HierarchyCommands::ClearClipboard() {}

} // namespace qrv
