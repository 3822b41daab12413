/*
 * Draws one of three SVG status pictures from the resources into a pixmap of the requested size,
 * on a light grey background. The picture is scaled to fit with its proportions kept and centred.
 * An empty size falls back to 115×85, and an SVG that fails to load leaves just the grey box.
 */
#include "StatusPictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace qrv {

QPixmap StatusPicture(RiskStatus status, QSize size)
{
    static const QString files[] = {QStringLiteral(":/pictures/status-below-tolerance.svg"),
                                    QStringLiteral(":/pictures/status-overdue.svg"),
                                    QStringLiteral(":/pictures/status-active.svg")};
    QPixmap picture(size.isEmpty() ? QSize(115, 85) : size);
    picture.fill(QColor(224, 224, 224));
    // The enum value indexes the file list, so the enum's order must match the array's order.
    QSvgRenderer renderer(files[int(status)]);
    if (!renderer.isValid())
        return picture;
    // Fitted into the box with its proportions kept, centred.
    const QSizeF drawn = QSizeF(renderer.defaultSize()).scaled(QSizeF(picture.size()), Qt::KeepAspectRatio);
    // For example, a 200×100 SVG in a 115×85 box is drawn at 115×57.5, with its corner at (0,
    // 13.75).
    const QPointF corner((picture.width() - drawn.width()) / 2, (picture.height() - drawn.height()) / 2);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(corner, drawn));
    return picture;
}

} // namespace qrv
