#include "frmOverview.h"

namespace qrv {

bool ShowOverviewWindow(AppContext&, bool)
{
    return true;
}

} // namespace qrv
