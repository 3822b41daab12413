/*
 * The commands are a child of the main window, so Qt deletes them with it; they keep references to
 * the window and the program state.
 */
#include "ProfileCommands.h"

#include "ui/main/frmMain.h"

namespace qrv {

ProfileCommands::ProfileCommands(frmMain& window, AppContext& app) : QObject(&window), window_(window), app_(app) {}

void ProfileCommands::StartFreshProfile() {}
bool ProfileCommands::ShowOpenProfileDialog(bool)
{
    return true;
}
void ProfileCommands::SaveIfModified() {}
void ProfileCommands::AutosaveTick() {}

} // namespace qrv
