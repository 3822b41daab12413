#include "FileStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>

namespace qrv {

namespace {

std::optional<size_t> ContentHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size == 0)
        return qHashBits(nullptr, 0, 0);
    // Mapped: a large profile is hashed straight from the page cache.
    if (const uchar* bytes = file.map(0, size))
        return qHashBits(bytes, size_t(size), 0);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return qHashBits(bytes.constData(), size_t(bytes.size()), 0);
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
    stamp.valid_ = true;
    return stamp;
}

bool FileStamp::ChangedOnDisk()
{
    if (!valid_)
        return false;
    const QFileInfo info(path_);
    if (!info.exists())
        return false;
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
