#pragma once

namespace qrv {

class frmMain;

// The Risk menu's Report, Import and Export commands on the selected risk.
void ShowReportDialog(frmMain& window);
void ShowImportDialog(frmMain& window);
void ShowExportDialog(frmMain& window);

} // namespace qrv
