#pragma once

#include <QPixmap>
#include <QSize>

namespace qrv {

// The three status pictures of a risk, drawn in code until the final artwork arrives: the same
// greyscale emblem with a green tick (below tolerance), with a red alarm (overdue) and plain
// (active).
enum class RiskStatus { BelowTolerance = 0, Overdue = 1, Active = 2 };

QPixmap StatusPicture(RiskStatus status, QSize size);

} // namespace qrv
