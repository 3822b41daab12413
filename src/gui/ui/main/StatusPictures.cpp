#include "StatusPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace qrv {

namespace {

// The emblem: a grey shield with two crossed bands, drawn in a 100 x 100 box.
void DrawEmblem(QPainter& painter)
{
    QPainterPath shield;
    shield.moveTo(50, 6);
    shield.lineTo(88, 18);
    shield.cubicTo(88, 58, 72, 82, 50, 94);
    shield.cubicTo(28, 82, 12, 58, 12, 18);
    shield.closeSubpath();
    QLinearGradient fill(0, 0, 100, 100);
    fill.setColorAt(0, QColor(215, 215, 215));
    fill.setColorAt(1, QColor(120, 120, 120));
    painter.setPen(QPen(QColor(70, 70, 70), 3));
    painter.setBrush(fill);
    painter.drawPath(shield);

    // A raised chevron and a dot: the organisation's mark, kept neutral.
    painter.setPen(QPen(QColor(245, 245, 245), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF chevron[] = {{30, 58}, {50, 40}, {70, 58}};
    painter.drawPolyline(chevron, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(80, 80, 80));
    painter.drawEllipse(QPointF(50, 70), 6, 6);
}

void DrawTick(QPainter& painter)
{
    painter.setPen(QPen(QColor(255, 255, 255), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {{48, 66}, {64, 84}, {94, 46}};
    painter.drawPolyline(tick, 3);
    painter.setPen(QPen(QColor(0, 160, 0), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(tick, 3);
}

void DrawAlarm(QPainter& painter)
{
    // A red bell with its clapper and two strokes of ringing.
    painter.setPen(QPen(QColor(120, 0, 0), 2.5));
    painter.setBrush(QColor(220, 20, 20));
    QPainterPath bell;
    bell.moveTo(56, 90);
    bell.lineTo(96, 90);
    bell.cubicTo(88, 82, 90, 74, 89, 64);
    bell.cubicTo(88, 52, 82, 46, 76, 46);
    bell.cubicTo(70, 46, 64, 52, 63, 64);
    bell.cubicTo(62, 74, 64, 82, 56, 90);
    bell.closeSubpath();
    painter.drawPath(bell);
    painter.drawEllipse(QPointF(76, 94), 5, 5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(220, 20, 20), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(50, 40, 52, 52), 30 * 16, 40 * 16);
    painter.drawArc(QRectF(50, 40, 52, 52), 110 * 16, 40 * 16);
}

} // namespace

QPixmap StatusPicture(RiskStatus status, QSize size)
{
    QPixmap picture(size.isEmpty() ? QSize(100, 100) : size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in a square in the middle, so the emblem keeps its shape in any box.
    const int side = std::min(picture.width(), picture.height());
    painter.translate((picture.width() - side) / 2.0, (picture.height() - side) / 2.0);
    painter.scale(side / 100.0, side / 100.0);
    DrawEmblem(painter);
    if (status == RiskStatus::BelowTolerance)
        DrawTick(painter);
    else if (status == RiskStatus::Overdue)
        DrawAlarm(painter);
    return picture;
}

} // namespace qrv
