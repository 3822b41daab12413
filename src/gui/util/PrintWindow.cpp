#include "PrintWindow.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include <algorithm>

namespace qrv {

QString PrintWidget(QWidget& window, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("The printer could not be started");
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QSize size = window.size();
    // Full size when the page allows it (1 screen pixel is 1/96 inch), smaller when not.
    const double natural = printer.resolution() / 96.0;
    const double scale = std::min({natural, (page.width() - 1) / size.width(), (page.height() - 1) / size.height()});
    painter.translate((page.width() - size.width() * scale) / 2, 0);
    painter.scale(scale, scale);
    window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    if (!painter.end())
        return QStringLiteral("The page could not be completed");
    return {};
}

QString PrintWidgetToPdf(QWidget& window, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QString error = PrintWidget(window, printer);
    if (error.isEmpty() && !QFileInfo(path).isFile())
        error = QStringLiteral("The file '") + path + QStringLiteral("' could not be written");
    return error;
}

} // namespace qrv
