#pragma once

#include <QString>

namespace qrv {

// Line break inside message texts: one carriage return.
inline const QString LineBreak = QStringLiteral("\r");
// Line break inside notes and help texts.
inline const QString NewLine = QStringLiteral("\r\n");

bool TextToBoolean(QStringView text);
QString ValueToText(bool value);
QString ValueToText(double value);
QString FlattenLines(QStringView text);
bool IsDigit(QStringView text);
bool IsAlphanumeric(QStringView text);
bool IsBlankChar(QStringView text);
bool IsBlankText(QStringView text);
double MinValue(double a, double b);

} // namespace qrv
