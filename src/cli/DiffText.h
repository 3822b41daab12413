#pragma once

#include "analysis/ProfileDiff.h"
#include "analysis/ProfileMerge.h"

#include <QString>

#include <functional>
#include <vector>

namespace qrv {

class Profile;

// Writes the `diff` of two profiles as it is made: the changes one a line, then the values that
// moved; or the same as one JSON object. True when they are equal.
bool WriteDiff(const Profile& oldProfile, const Profile& newProfile, bool json,
               const std::function<void(const QString&)>& write);

// One `merge` conflict as a line for standard error (without the tool's prefix).
QString ConflictText(const MergeConflict& conflict);

} // namespace qrv
