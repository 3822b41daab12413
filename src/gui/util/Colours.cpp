// Colours that stay readable: contrast, and a design colour fitted to the desktop's ground.
#include "Colours.h"

#include <algorithm>
#include <cmath>

namespace qrv {

double ContrastRatio(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& colour) {
        auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& ground, const QColor& desktopText)
{
    constexpr double kReadable = 3.0;
    if (ContrastRatio(wanted, ground) >= kReadable)
        return wanted;
    if (wanted.hslSaturationF() < 0.1)
        return desktopText;
    // Keep the hue (red stays a warning, blue a note); move the lightness away from the ground.
    const bool darkGround = ground.lightnessF() < 0.5;
    for (int step = 1; step <= 10; ++step) {
        const double lightness = darkGround ? 0.5 + step * 0.05 : 0.5 - step * 0.05;
        const QColor candidate = QColor::fromHslF(wanted.hslHueF(), wanted.hslSaturationF(), lightness);
        if (ContrastRatio(candidate, ground) >= kReadable)
            return candidate;
    }
    return desktopText;
}

} // namespace qrv
