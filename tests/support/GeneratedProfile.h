#pragma once

#include "model/Profile.h"

namespace qrv {

// Fills `profile` with `riskCount` risks (ten subrisks per risk, level by level) in which every
// property is set: multi-line texts, weights, tolerable levels, due dates, amounts, managers
// and references, plus a staff file of twenty.
void FillGeneratedProfile(Profile& profile, int riskCount);

} // namespace qrv
