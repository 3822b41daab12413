#include "FileStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>

namespace qrv {

namespace {

std::optional<size_t> ContentHash(const QString& path)
{
    // Read, never mapped: the file is checked just when another program may be changing it, and
    // a mapped file cut short under us would end the program.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    size_t hash = 0;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            return hash;
        hash = qHashBits(chunk.constData(), size_t(read), hash);
    }
}

} // namespace

FileStamp FileStamp::Take(const QString& path)
{
    FileStamp stamp;
    const QFileInfo info(path);
    const std::optional<size_t> hash = ContentHash(path);
    if (!hash)
        return stamp;
    stamp.path_ = path;
    stamp.size_ = info.size();
    stamp.modified_ = info.lastModified();
    stamp.hash_ = *hash;
    stamp.linkTarget_ = info.isSymLink() ? info.symLinkTarget() : QString();
    stamp.valid_ = true;
    return stamp;
}

bool FileStamp::ChangedOnDisk()
{
    if (!valid_)
        return false;
    const QFileInfo info(path_);
    if (!info.exists())
        return true;
    if ((info.isSymLink() ? info.symLinkTarget() : QString()) != linkTarget_)
        return true;
    if (info.size() == size_ && info.lastModified() == modified_)
        return false;
    const std::optional<size_t> hash = ContentHash(path_);
    if (!hash || *hash != hash_)
        return true;
    size_ = info.size();
    modified_ = info.lastModified();
    return false;
}

} // namespace qrv
