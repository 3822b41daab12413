#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace qrv {

// Draws the window's frames, labels, text boxes and lines (not its buttons) black on white on one
// page of the printer, scaled to fit the page and centred at its top. Empty text when printed, else what
// went wrong.
QString PrintWidget(QWidget& window, QPrinter& printer);

// Prints the window to a PDF file.
QString PrintWidgetToPdf(QWidget& window, const QString& path);

} // namespace qrv
