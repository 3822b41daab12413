#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace qrv {

// Receives the bytes of a file in pieces, in order. False once writing has failed: what follows
// is dropped, and the producer may stop early.
using ByteSink = std::function<bool(QByteArrayView piece)>;

// What a producer of a file's bytes reports at its end.
enum class Produced {
    Complete,
    // Throw away what was written and call the producer once more: a writer that learns only at
    // its end that the file needs another encoding.
    StartOver
};

// Replaces the file at `path` with the bytes `produce` hands to its sink, atomically: the data
// goes to a temporary file that takes the place of the old one only when everything was written
// and flushed. The bytes are never all held at once. Returns the empty text on success, else the
// program's message naming the failed step. With `permissions`, the file gets exactly those (a
// settings file holding password hashes is the owner's alone). `produce` is called at most twice.
QString WriteFileAtomically(const QString& path, const std::function<Produced(const ByteSink&)>& produce,
                            std::optional<QFileDevice::Permissions> permissions = std::nullopt);
// The same for bytes held in memory.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes,
                            std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Writes every byte to the device; false on an error or a short write.
bool WriteAll(QIODevice& device, QByteArrayView bytes);

} // namespace qrv
