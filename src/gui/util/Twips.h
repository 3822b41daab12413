#pragma once

#include <QRect>
#include <QWidget>

namespace qrv {

// Positions and sizes of the program's windows are designed in twips: 15 twips = 1 logical pixel.
constexpr int TwipsPerPixel = 15;

constexpr int Px(int twips)
{
    return (twips + (twips >= 0 ? TwipsPerPixel / 2 : -TwipsPerPixel / 2)) / TwipsPerPixel;
}
constexpr int Tw(int pixels)
{
    return pixels * TwipsPerPixel;
}

inline QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

inline void PlaceTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsRect(left, top, width, height));
}

} // namespace qrv
