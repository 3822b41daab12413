#include "SaveFile.h"

#include "util/TextRoutines.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace qrv {

bool WriteAll(QIODevice& device, const QByteArray& bytes)
{
    // A short write (a full disk) may come without an error: check every chunk's count.
    constexpr qsizetype kChunk = 1 << 20;
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype size = std::min(kChunk, bytes.size() - done);
        const qint64 written = device.write(bytes.constData() + done, size);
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

QString WriteFileAtomically(const QString& path, const QByteArray& bytes,
                            std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    const QString unreplaceable = UnreplaceableReason(path);
    if (!unreplaceable.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        const QString description = !unreplaceable.isEmpty() ? unreplaceable : file.errorString();
        return QStringLiteral("Error %1: Could not open file '").arg(OpenErrorNumber(path)) + path +
               QStringLiteral("'.") + LineBreak + Describe(description);
    }
    // Qt's commit() ignores a failing final flush and would put a truncated file in place of the
    // old one (a small file sits wholly in the write buffer until then), so flush and check first.
    bool written = WriteAll(file, bytes) && file.flush();
    QString description;
    if (!written) {
        description = file.errorString();
        if (description.isEmpty() || description == QStringLiteral("Unknown error")) {
            // A write cut short (the disk filled up in its middle) gives no reason; the next one
            // fails with the system's.
            file.write(bytes.constData(), std::min<qsizetype>(bytes.size(), 1));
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

} // namespace qrv
