#pragma once

#include "analysis/ProfileHealth.h"
#include "analysis/WhereToAct.h"

#include <QString>

#include <vector>

namespace qrv {

// The `rank` rows as an aligned table with a heading line, or as a JSON array.
QString RankTable(const std::vector<ActionRow>& rows);
QString RankJson(const std::vector<ActionRow>& rows);

// The `check` findings one a line with a closing count, or as a JSON array.
QString FindingsText(const std::vector<Finding>& findings);
QString FindingsJson(const std::vector<Finding>& findings);

} // namespace qrv
