#pragma once

#include <QString>

namespace qrv {

// What a file looked like when this program last read or wrote it, to tell whether another
// program (a second copy of this one, a colleague on a shared folder, a sync tool) has changed it
// since. The content is compared unless the file's size, times and identity are all as they were
// and its last change lies clearly before the stamp was taken: a file system keeps times in
// ticks (milliseconds to seconds), so a same-size rewrite in the tick of the stamp shows the same
// times. A file merely touched does not count as changed.
class FileStamp {
public:
    FileStamp() = default;
    // The file as it is now; an invalid stamp when it cannot be read.
    static FileStamp Take(const QString& path);

    bool IsValid() const { return valid_; }
    const QString& Path() const { return path_; }
    // True when the file's content differs from the stamp's, when it is gone (a link to nowhere
    // included), or when it became a link, stopped being one or links elsewhere: a save would
    // then write where the user never chose. A touched file with the same content updates the stamp.
    bool ChangedOnDisk();

private:
    // Size, times (nanoseconds) and identity of the file, as the system tells them.
    struct Facts {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 statusChanged = 0; // set by every write and by changing the times; never settable
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Facts&) const = default;
    };
    static bool ReadFacts(const QString& path, Facts& facts);

    QString path_;
    Facts facts_;
    qint64 takenAt_ = 0; // the system time when `facts_` were read, in nanoseconds
    size_t hash_ = 0;
    QString linkTarget_; // empty when the path was no link
    bool valid_ = false;
};

} // namespace qrv
