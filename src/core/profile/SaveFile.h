#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace qrv {

// Replaces the file at `path` with `bytes` atomically: the data goes to a temporary file that
// takes the place of the old one only when everything was written. Returns the empty text on
// success, else the program's message naming the failed step.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Writes every byte to the device; false on an error or a short write.
bool WriteAll(QIODevice& device, const QByteArray& bytes);

} // namespace qrv
