#pragma once

#include <QDateTime>
#include <QString>

namespace qrv {

// What a file looked like when this program last read or wrote it, to tell whether another
// program (a second copy of this one, a colleague on a shared folder, a sync tool) has changed it
// since. Size and modification time decide at no cost; only when they differ is the content
// compared, so a file merely touched does not count as changed.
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
    QString path_;
    qint64 size_ = -1;
    QDateTime modified_;
    size_t hash_ = 0;
    QString linkTarget_; // empty when the path was no link
    bool valid_ = false;
};

} // namespace qrv
