#include "LinkSafety.h"

#include "TextRoutines.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace qrv {

namespace {

// Whether the link at `link` was made by someone else in a folder others may write to. Root's
// links are trusted: root can replace any file anyway.
bool IsStrangersLinkInSharedFolder(const QFileInfo& link)
{
    struct stat linkStat {};
    struct stat folderStat {};
    if (lstat(QFile::encodeName(link.absoluteFilePath()).constData(), &linkStat) != 0)
        return false; // gone meanwhile: nothing is followed
    if (linkStat.st_uid == geteuid() || linkStat.st_uid == 0)
        return false;
    if (stat(QFile::encodeName(link.absolutePath()).constData(), &folderStat) != 0)
        return true; // a folder we cannot look at is no place to trust
    return (folderStat.st_mode & (S_ISVTX | S_IWOTH)) != 0;
}

QString Refusal(const QString& path, const QString& description)
{
    return QStringLiteral("Error 70: Could not open file '") + path + QStringLiteral("'.") + LineBreak + description;
}

} // namespace

QString RefusedLinkMessage(const QString& path, LinkRule rule)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return {};
    // Each link of a chain is checked: a stranger's link at any hop chooses the file written.
    constexpr int kMaximumHops = 40; // as the kernel
    for (int hops = 0; info.isSymLink(); ++hops) {
        const QString target = info.symLinkTarget();
        if (hops >= kMaximumHops)
            return Refusal(path, QStringLiteral("Too many levels of links"));
        if (IsStrangersLinkInSharedFolder(info)) {
            return Refusal(path, QStringLiteral("The file '") + info.absoluteFilePath() + QStringLiteral("' is a link to '") +
                                     target +
                                     QStringLiteral("' that another user made in a shared folder: nothing is written "
                                                    "through it"));
        }
        info.setFile(target);
    }
    if (rule == LinkRule::StrangersAndDanglingLinks && !info.exists()) {
        return Refusal(path, QStringLiteral("The file is a link to '") + info.absoluteFilePath() +
                                 QStringLiteral("', which does not exist: nothing is written through it"));
    }
    return {};
}

} // namespace qrv
