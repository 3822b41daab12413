#include "FileStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>

#include <sys/stat.h>
#include <time.h>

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

qint64 Nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

qint64 SystemTimeNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// Longer than the coarsest tick of a file system's times (two seconds on FAT), with room for a
// network file system's clock.
constexpr qint64 kTimeTick = qint64(3) * 1000000000;

} // namespace

bool FileStamp::ReadFacts(const QString& path, Facts& facts)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    facts.size = qint64(status.st_size);
    facts.modified = Nanoseconds(status.st_mtim);
    facts.statusChanged = Nanoseconds(status.st_ctim);
    facts.inode = quint64(status.st_ino);
    facts.device = quint64(status.st_dev);
    return true;
}

FileStamp FileStamp::Take(const QString& path)
{
    FileStamp stamp;
    const QFileInfo info(path);
    // The facts come first: a write between them and the hash makes the next check hash again.
    const qint64 takenAt = SystemTimeNow();
    Facts facts;
    if (!ReadFacts(path, facts))
        return stamp;
    const std::optional<size_t> hash = ContentHash(path);
    if (!hash)
        return stamp;
    stamp.path_ = path;
    stamp.facts_ = facts;
    stamp.takenAt_ = takenAt;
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
    const qint64 now = SystemTimeNow();
    Facts facts;
    if (!ReadFacts(path_, facts))
        return true;
    // Unchanged facts prove nothing while the last change lies within a tick of the stamp: a
    // rewrite in that tick keeps the times.
    if (facts == facts_ && facts_.statusChanged + kTimeTick < takenAt_)
        return false;
    if (facts.size != facts_.size)
        return true;
    const std::optional<size_t> hash = ContentHash(path_);
    if (!hash || *hash != hash_)
        return true;
    facts_ = facts;
    takenAt_ = now;
    return false;
}

} // namespace qrv
