#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// A folder every user may write to, as /tmp (`sticky`) or without the sticky bit, and links in it
// made by another user. Handing a link to another user takes root: tests skip without it.
inline constexpr uid_t kStrangerUid = 4242;

inline bool CanHandLinksToStrangers()
{
    return geteuid() == 0;
}

inline bool MakeSharedFolder(const QString& path, bool sticky = true)
{
    return QDir().mkpath(path) && chmod(QFile::encodeName(path).constData(), sticky ? 01777 : 0777) == 0;
}

// A link at `link` to `target`, owned by `owner` (the link itself, not its target).
inline bool MakeLink(const QString& target, const QString& link, uid_t owner = geteuid())
{
    const QByteArray linkName = QFile::encodeName(link);
    return symlink(QFile::encodeName(target).constData(), linkName.constData()) == 0 &&
           lchown(linkName.constData(), owner, gid_t(-1)) == 0;
}
