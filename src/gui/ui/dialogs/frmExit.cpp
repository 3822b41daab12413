#include "frmExit.h"

namespace qrv {

bool ConfirmExit(AppContext&)
{
    return true;
}

} // namespace qrv
