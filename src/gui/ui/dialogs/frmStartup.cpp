#include "frmStartup.h"

namespace qrv {

bool ShowLogOnWindow(AppContext&)
{
    return true;
}

} // namespace qrv
