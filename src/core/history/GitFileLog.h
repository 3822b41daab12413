#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

struct git_repository;

namespace qrv {

// One committed version of a file: a commit that changed it (its contents or its name).
struct GitVersion {
    QString commit;     // the full 40-hex id
    QDateTime when;     // the author's date, in the author's time zone
    QString author;
    QString subject;    // the first line of the message
    QString path;       // the file's path in the repository at that commit
    QByteArray blobId;  // the 40-hex id of the file's contents
};

// A git repository opened through libgit2 for reading.
class GitRepository {
public:
    GitRepository();
    ~GitRepository();
    GitRepository(const GitRepository&) = delete;
    GitRepository& operator=(const GitRepository&) = delete;

    // Opens the repository whose work tree holds `filePath`; false when there is none (a bare
    // repository has no work tree either).
    bool OpenForFile(const QString& filePath);
    git_repository* Handle() const { return repository_; }
    // The work tree, absolute with its links resolved, ending in "/".
    QString WorkDirectory() const { return workDirectory_; }
    // The file's path relative to the work tree, or empty when it lies outside.
    QString RelativePath(const QString& filePath) const;

    // The contents of a blob; the empty text, or why they could not be read.
    QString ReadBlob(const QByteArray& blobId, QByteArray& bytes) const;
    // The id a file of the work tree would have as a blob (git's filters applied), or empty.
    QByteArray WorkingBlobId(const QString& relativePath) const;

private:
    git_repository* repository_ = nullptr;
    QString workDirectory_;
};

// True when `filePath` lies in the work tree of a git repository.
bool IsInGitWorkTree(const QString& filePath);

struct GitFileLog {
    std::vector<GitVersion> versions; // newest first
    // Set when part of the history could not be read (a shallow clone, a missing object): the
    // versions are those read before.
    QString warning;
};

// Every commit reachable from HEAD that changed the file at `relativePath`, newest first, the
// name followed back through renames (as `git log --follow`). Where a merge keeps one parent's
// version of the file, only that parent's line is followed (as `git log`).
GitFileLog ReadGitFileLog(const GitRepository& repository, const QString& relativePath);

// libgit2's message for the last failure.
QString LastGitError();

} // namespace qrv
