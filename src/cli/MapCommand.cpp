/*
 * Checks the map command's --width and --depth options and writes a risk's map as an SVG picture
 * through WriteRiskMapSvg.
 */
#include "MapCommand.h"

#include "analysis/RiskMapSvg.h"
#include "report/ReportFiles.h"

namespace qrv {

namespace {

constexpr int kMostLevels = 20;
constexpr int kWidestPicture = 20000;

} // namespace

// Width is read first, so a valid width is stored even when depth then fails. Text that is not a
// whole number fails toInt and gets the same message as an out-of-range number.
QString ReadMapSettings(const std::optional<QString>& width, const std::optional<QString>& depth,
                        MapSettings& settings)
{
    if (width) {
        bool ok = false;
        const int pixels = width->toInt(&ok);
        if (!ok || pixels < 100 || pixels > kWidestPicture)
            return QStringLiteral("--width needs a number of pixels from 100 to %1").arg(kWidestPicture);
        settings.width = pixels;
    }
    if (depth) {
        bool ok = false;
        const int levels = depth->toInt(&ok);
        if (!ok || levels < 1 || levels > kMostLevels)
            return QStringLiteral("--depth needs a number of levels from 1 to %1").arg(kMostLevels);
        settings.levels = levels;
    }
    return {};
}

QString WriteMapFile(const QString& path, const Risk& risk, const MapSettings& settings, QDate today,
                     const QString& profileFile)
{
    // Checked before anything is written, so the picture never replaces the open profile's own
    // file.
    if (IsSameFile(path, profileFile))
        return OpenProfileFileMessage(path);
    RiskMapSvgOptions options;
    options.width = settings.width;
    options.levels = settings.levels;
    options.today = today;
    return WriteRiskMapSvg(path, risk, options);
}

} // namespace qrv
