#include "SaveFile.h"

#include "util/LinkSafety.h"
#include "util/TextRoutines.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace qrv {

bool WriteAll(QIODevice& device, QByteArrayView bytes)
{
    // A short write (a full disk) may come without an error: check every chunk's count.
    constexpr qsizetype kChunk = 1 << 20;
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype size = std::min(kChunk, bytes.size() - done);
        const qint64 written = device.write(bytes.data() + done, size);
        if (written != size)
            return false;
        done += size;
    }
    return true;
}

namespace {

int OpenErrorNumber(const QString& path)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return 76; // path not found
    if (info.isDir() || (info.exists() && !info.isFile()))
        return 75; // path/file access error
    return 70;     // permission denied
}

// Why the target cannot be replaced by a new file, or the empty text. A device, pipe or socket
// (also behind a symbolic link) would itself be replaced by the renamed temporary file (a
// privileged user would lose /dev/null), and writing into it directly is not a save.
QString UnreplaceableReason(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("Is a directory");
    if (info.exists() && !info.isFile())
        return QStringLiteral("Not a regular file");
    return {};
}

QString Describe(const QString& description)
{
    return description.isEmpty() ? QStringLiteral("Unknown error") : description;
}

} // namespace

QString WriteFileAtomically(const QString& path, const std::function<Produced(const ByteSink&)>& produce,
                            std::optional<QFileDevice::Permissions> permissions)
{
    // Every write of both programs refuses a link someone else planted; the tool refuses more.
    if (QString refused = RefusedLinkMessage(path, LinkRule::StrangersLinks); !refused.isEmpty())
        return refused;
    for (int attempt = 1;; ++attempt) {
        QSaveFile file(path);
        const QString unreplaceable = UnreplaceableReason(path);
        if (!unreplaceable.isEmpty() || !file.open(QIODevice::WriteOnly)) {
            const QString description = !unreplaceable.isEmpty() ? unreplaceable : file.errorString();
            return QStringLiteral("Error %1: Could not open file '").arg(OpenErrorNumber(path)) + path +
                   QStringLiteral("'.") + LineBreak + Describe(description);
        }
        bool written = true;
        char someByte = 0; // one byte of the data, to learn the reason of a failed write
        bool anyByte = false;
        const ByteSink sink = [&](QByteArrayView piece) {
            if (!written || piece.isEmpty())
                return written;
            if (!anyByte) {
                someByte = piece.front();
                anyByte = true;
            }
            written = WriteAll(file, piece);
            return written;
        };
        const Produced produced = produce(sink);
        if (produced == Produced::StartOver && written) {
            file.cancelWriting();
            if (attempt == 1)
                continue; // the temporary file goes with `file`
            written = false; // a producer that never finishes: nothing replaces the old file
        }
        // Qt's commit() ignores a failing final flush and would put a truncated file in place of
        // the old one (a small file sits wholly in the write buffer until then), so flush and
        // check first.
        written = written && file.flush();
        QString description;
        if (!written) {
            description = file.errorString();
            if (anyByte && (description.isEmpty() || description == QStringLiteral("Unknown error"))) {
                // A write cut short (the disk filled up in its middle) gives no reason; the next
                // one fails with the system's.
                file.write(&someByte, 1);
                file.flush();
                description = file.errorString();
            }
        } else if (permissions && !file.setPermissions(*permissions)) {
            written = false;
            description = file.errorString();
        } else if (!file.commit()) {
            written = false;
            description = file.errorString();
        }
        if (!written) {
            file.cancelWriting();
            return QStringLiteral("Error 57: Could not write to file '") + path + QStringLiteral("'.") + LineBreak +
                   Describe(description);
        }
        return {};
    }
}

QString WriteFileAtomically(const QString& path, const QByteArray& bytes,
                            std::optional<QFileDevice::Permissions> permissions)
{
    return WriteFileAtomically(
        path,
        [&bytes](const ByteSink& sink) {
            sink(bytes);
            return Produced::Complete;
        },
        permissions);
}

} // namespace qrv
