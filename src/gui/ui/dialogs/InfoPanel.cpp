#include "InfoPanel.h"

namespace qrv {

void FillInfoPanel(QWidget*, AppContext&) {}

} // namespace qrv
