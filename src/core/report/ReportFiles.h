#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace qrv {

// The Reports folder's file named after the date: [folder]/yyyymmdd.html.
QString DefaultReportPath(const QString& reportsFolder, QDate today);

// True when both paths name the same file (after resolving links, or as clean absolute paths
// when a file does not exist yet).
bool IsSameFile(const QString& path, const QString& otherPath);

// Export and reports never replace the open profile's own file.
QString OpenProfileFileMessage(const QString& path);

// Makes the text and writes it atomically in the program's encoding, so a failure keeps any
// older file of that name. Returns the empty text or "Error n:" + line break + the description.
QString WriteReportFile(const QString& path, const std::function<QString()>& makeText);

} // namespace qrv
