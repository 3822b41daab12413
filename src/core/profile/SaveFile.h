#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class QIODevice;

namespace qrv {

// Replaces the file at `path` with `bytes` atomically: the data goes to a temporary file that
// takes the place of the old one only when everything was written. Returns the empty text on
// success, else the program's message naming the failed step. With `permissions`, the file gets
// exactly those (a settings file holding password hashes is the owner's alone).
QString WriteFileAtomically(const QString& path, const QByteArray& bytes,
                            std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Writes every byte to the device; false on an error or a short write.
bool WriteAll(QIODevice& device, const QByteArray& bytes);

} // namespace qrv
