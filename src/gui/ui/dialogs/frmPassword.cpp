#include "frmPassword.h"

namespace qrv {

bool ShowPasswordDialog(AppContext&, bool)
{
    return true;
}

} // namespace qrv
