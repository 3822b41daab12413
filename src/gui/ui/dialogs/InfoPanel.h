#pragma once

#include <QDate>
#include <QPixmap>
#include <QSize>

class QWidget;

namespace qrv {

class AppContext;

// The left half shared by the information windows: the picture and the countdown to
// 1 January 2000 in days, working days and weeks. Controls the window lacks are created at
// their design places, so any window of the information-window design can be filled.
void FillInfoPanel(QWidget* window, AppContext& app);
// The same controls with the picture, their captions not yet filled with the countdown.
void CreateInfoPanel(QWidget* window);

// The countdown labels as of `today`: hidden once the deadline has passed.
void ShowCountdown(QWidget* window, QDate today);
// The shared picture into the window's imgHands, sized to the design.
void ShowHandsPicture(QWidget* window);

// The shared picture (hands with crossed fingers behind a pinstriped back) at `size`
// logical pixels, sharp on high-density screens of the given ratio.
QPixmap HandsPicture(QSize size, qreal devicePixelRatio = 1.0);

} // namespace qrv
