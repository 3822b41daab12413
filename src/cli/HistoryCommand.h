#pragma once

#include <QString>

#include <cstdio>
#include <functional>
#include <optional>

namespace qrv {

// `history PROFILE [--risk PATH] [--json]`: the versions of PROFILE kept in git, newest first,
// with the value and tolerable level of the risk at PATH (the top risk by default) in each.
// Hands the output to `write`; an incomplete history is told on `err`. Returns the empty text,
// or the message of a failure.
QString RunHistory(const QString& profilePath, const std::optional<QString>& riskPath, bool json,
                   const QString& appPath, const std::function<void(const QString&)>& write, std::FILE* err);

} // namespace qrv
