#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace qrv {

class Profile;

// quorvane-cli: loads, shows, converts and exports profiles with the program's own reader,
// writer and evaluation. Returns the process exit status.
// `profile` is the tool's working profile, owned by the caller.
int RunCli(const QStringList& arguments, const QString& appPath, Profile& profile, std::FILE* out,
           std::FILE* err);

} // namespace qrv
