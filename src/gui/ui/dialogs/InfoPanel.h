#pragma once

class QWidget;

namespace qrv {

class AppContext;

// The left half shared by the information windows: the picture and the countdown to
// 1 January 2000 in days, working days and weeks.
void FillInfoPanel(QWidget* window, AppContext& app);

} // namespace qrv
