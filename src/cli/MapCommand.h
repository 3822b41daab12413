#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace qrv {

class Risk;

// quorvane-cli map: the picture's width and the levels of subrisks drawn.
struct MapSettings {
    double width = 1200;
    int levels = 4;
};

// Reads --width and --depth; the empty text when they are valid, else the usage error.
QString ReadMapSettings(const std::optional<QString>& width, const std::optional<QString>& depth,
                        MapSettings& settings);

// Writes the map of `risk` as an SVG file at `path` (absolute); refuses the open profile's own
// file. The empty text on success, else the program's message.
QString WriteMapFile(const QString& path, const Risk& risk, const MapSettings& settings, QDate today,
                     const QString& profileFile);

} // namespace qrv
