#pragma once

#include <cstdio>

namespace qrv {

// quorvane-cli set-master-password: asks for the administrator's master password twice and
// writes only its hash to the settings file. On a terminal the entries are not echoed; otherwise
// two lines are read from `in`, so scripts can drive it. Returns the process exit status.
int SetMasterPassword(std::FILE* in, std::FILE* out, std::FILE* err);

} // namespace qrv
