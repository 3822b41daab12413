#pragma once

#include <QPixmap>
#include <QSize>

namespace qrv {

// The three status pictures of a risk: the hands with crossed fingers with a green tick (below
// tolerance), with a red alarm bell (overdue) and plain (active).
enum class RiskStatus { BelowTolerance = 0, Overdue = 1, Active = 2 };

QPixmap StatusPicture(RiskStatus status, QSize size);

} // namespace qrv
