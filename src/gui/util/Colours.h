#pragma once

// Colours that stay readable: contrast, and a design colour fitted to the desktop's ground.

#include <QColor>

namespace qrv {

// The contrast of two colours (1 to 21), as accessibility guidelines measure it.
double ContrastRatio(const QColor& a, const QColor& b);
// A caption colour the design asks for, made lighter (or the desktop's own text colour for
// black) when it would not stand out from `ground`, such as on a dark desktop palette.
QColor ReadableOn(const QColor& wanted, const QColor& ground, const QColor& desktopText);

} // namespace qrv
