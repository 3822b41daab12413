#pragma once

#include "RiskMapLayout.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cmath>

namespace qrv {

class Risk;

struct RiskMapSvgOptions {
    double width = 1200;
    int levels = 4;
    QDate today;
};

// The risk map of `top` as a standalone SVG picture: one <g> per drawn risk holding its <title>
// (the risk's description, beginning with its full name and value), its <rect> and its label,
// the subrisks' groups nested inside; a legend below. Every text is escaped.
QByteArray RiskMapSvg(const Risk& top, const RiskMapSvgOptions& options);

// Writes it to `path` atomically; the empty text on success, else the program's message.
QString WriteRiskMapSvg(const QString& path, const Risk& top, const RiskMapSvgOptions& options);

// The map's height for a width: two thirds, as a board pack's page.
inline double RiskMapHeightFor(double width)
{
    return std::round(width * 2 / 3);
}

} // namespace qrv
