#pragma once

#include "analysis/ProfileDiff.h"
#include "analysis/ProfileMerge.h"

#include <QString>

#include <vector>

namespace qrv {

// The `diff` changes one a line, then the values that moved; or the same as one JSON object.
QString DiffText(const ProfileDiff& diff);
QString DiffJson(const ProfileDiff& diff);

// One `merge` conflict as a line for standard error (without the tool's prefix).
QString ConflictText(const MergeConflict& conflict);

} // namespace qrv
