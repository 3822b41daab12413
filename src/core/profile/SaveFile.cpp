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
    if (info.isDir())
        return 75; // path/file access error
    return 70;     // permission denied
}

QString Describe(const QString& description)
{
    return description.isEmpty() ? QStringLiteral("Unknown error") : description;
}

} // namespace

QString WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly)) {
        const QString description =
            QFileInfo(path).isDir() ? QStringLiteral("Is a directory") : file.errorString();
        return QStringLiteral("Error %1: Could not open file '").arg(OpenErrorNumber(path)) + path +
               QStringLiteral("'.") + LineBreak + Describe(description);
    }
    if (!WriteAll(file, bytes) || !file.commit()) {
        const QString description = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Error 57: Could not write to file '") + path + QStringLiteral("'.") + LineBreak +
               Describe(description);
    }
    return {};
}

} // namespace qrv
