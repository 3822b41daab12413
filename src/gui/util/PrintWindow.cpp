#include "PrintWindow.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QWidget>

#include <algorithm>

namespace qrv {

namespace {

QString WithoutMnemonics(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Draws the window's visible frames, labels, boxes and lines at their places, black on white,
// as text and lines rather than one picture: the page stays sharp at any printer resolution and
// its text can be searched. Buttons are left out.
void PaintControls(QPainter& painter, QWidget& window)
{
    painter.fillRect(QRect(QPoint(), window.size()), Qt::white);
    painter.setPen(Qt::black);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window))
            continue;
        const QRect place(child->mapTo(&window, QPoint()), child->size());
        // Sized in the window's pixels, which the painter's scale maps onto the page.
        QFont font = child->font();
        font.setPixelSize(QFontInfo(child->font()).pixelSize());
        painter.setFont(font);
        if (auto* frame = qobject_cast<QGroupBox*>(child)) {
            const int half = painter.fontMetrics().height() / 2;
            painter.setPen(Qt::gray);
            painter.drawRect(place.adjusted(0, half, -1, -1));
            const QString title = WithoutMnemonics(frame->title());
            if (!title.isEmpty()) {
                const QRect titleBox(place.left() + 6, place.top(), painter.fontMetrics().horizontalAdvance(title) + 6,
                                     painter.fontMetrics().height());
                painter.fillRect(titleBox, Qt::white);
                painter.setPen(Qt::black);
                painter.drawText(titleBox.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
            }
            painter.setPen(Qt::black);
        } else if (auto* label = qobject_cast<QLabel*>(child)) {
            // A label marks an access key only for its buddy; otherwise "&" is shown as written.
            painter.drawText(place, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                             label->buddy() ? WithoutMnemonics(label->text()) : label->text());
        } else if (auto* line = qobject_cast<QLineEdit*>(child)) {
            painter.drawText(place.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, line->text());
        } else if (auto* area = qobject_cast<QPlainTextEdit*>(child)) {
            painter.drawText(place.adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             area->toPlainText());
        } else if (child->property("printAsDrawn").toBool()) {
            // A picture drawn by the program (the risk map): printed as it is drawn.
            child->render(&painter, place.topLeft(), QRegion(), QWidget::DrawChildren);
        } else if (child->metaObject() == &QFrame::staticMetaObject && child->autoFillBackground()) {
            // A drawn line or filled rectangle, in its own colour.
            painter.fillRect(place, child->palette().color(QPalette::Window));
        }
    }
}

} // namespace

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
    PaintControls(painter, window);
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
