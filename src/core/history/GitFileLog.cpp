/*
 * Opens the git repository that holds a file through libgit2, and walks the commits reachable from
 * HEAD to list the commits that changed that file. GitRepository keeps the repository handle and
 * the canonical work tree, and ReadGitFileLog uses both. The walk takes commits from a priority
 * queue ordered by commit time. It checks the file's blob in each commit and in each of its
 * parents, and follows renames that a tree diff finds. libgit2 objects are owned by unique_ptr
 * with the matching free function, or by shared_ptr for commits that pass through the queue. Each
 * GitRepository keeps libgit2 initialised from its construction to its destruction.
 */
#include "GitFileLog.h"

#include <QDir>
#include <QFileInfo>

#include <git2.h>

#include <queue>
#include <unordered_set>

namespace qrv {

namespace {

// Deleter that lets unique_ptr release a libgit2 object through that object's own free function,
// so every early return below frees whatever had been looked up by then.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* object) const { Free(object); }
};
using CommitPtr = std::unique_ptr<git_commit, Freer<git_commit, git_commit_free>>;
using TreePtr = std::unique_ptr<git_tree, Freer<git_tree, git_tree_free>>;
using EntryPtr = std::unique_ptr<git_tree_entry, Freer<git_tree_entry, git_tree_entry_free>>;
using DiffPtr = std::unique_ptr<git_diff, Freer<git_diff, git_diff_free>>;
using BlobPtr = std::unique_ptr<git_blob, Freer<git_blob, git_blob_free>>;
using ReferencePtr = std::unique_ptr<git_reference, Freer<git_reference, git_reference_free>>;

// The id as 40 hex digits: the zeroed buffer holds GIT_OID_HEXSZ digits plus the terminator that
// git_oid_tostr writes.
QByteArray Hex(const git_oid* id)
{
    char text[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(text, sizeof text, id);
    return QByteArray(text);
}

// The id's raw bytes, a compact key for the set of commits already queued.
QByteArray RawKey(const git_oid* id)
{
    return QByteArray(reinterpret_cast<const char*>(id->id), GIT_OID_RAWSZ);
}

// The blob at `path` in a commit's tree, or none (no such path, or a folder or link there).
bool BlobAt(git_commit* commit, const QByteArray& path, git_oid& id)
{
    git_tree* rawTree = nullptr;
    if (git_commit_tree(&rawTree, commit) != 0)
        return false;
    const TreePtr tree(rawTree);
    git_tree_entry* rawEntry = nullptr;
    if (git_tree_entry_bypath(&rawEntry, tree.get(), path.constData()) != 0)
        return false;
    const EntryPtr entry(rawEntry);
    // A submodule entry is a commit object, and a symbolic link is a blob with the link mode, so
    // neither counts as the file here.
    if (git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB || git_tree_entry_filemode(entry.get()) == GIT_FILEMODE_LINK)
        return false;
    git_oid_cpy(&id, git_tree_entry_id(entry.get()));
    return true;
}

// The path the file had in `parent` when `child` brought it in under `path` by a rename.
QByteArray RenamedFrom(git_repository* repository, git_commit* parent, git_commit* child, const QByteArray& path)
{
    // Diffs the parent's tree against the child's tree and lets libgit2 pair deleted and added
    // files by similarity. Any failure gives the empty path, which the caller reads as no rename.
    git_tree* rawOld = nullptr;
    git_tree* rawNew = nullptr;
    if (git_commit_tree(&rawOld, parent) != 0)
        return {};
    const TreePtr oldTree(rawOld);
    if (git_commit_tree(&rawNew, child) != 0)
        return {};
    const TreePtr newTree(rawNew);
    git_diff* rawDiff = nullptr;
    if (git_diff_tree_to_tree(&rawDiff, repository, oldTree.get(), newTree.get(), nullptr) != 0)
        return {};
    const DiffPtr diff(rawDiff);
    git_diff_find_options find = GIT_DIFF_FIND_OPTIONS_INIT;
    // Only renames are looked for, with libgit2's other defaults; copies are not paired.
    find.flags = GIT_DIFF_FIND_RENAMES;
    if (git_diff_find_similar(diff.get(), &find) != 0)
        return {};
    for (size_t i = 0, n = git_diff_num_deltas(diff.get()); i < n; ++i) {
        const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
        // Matches the new side of each rename, so the path returned is the file's name in the
        // parent.
        if (delta->status == GIT_DELTA_RENAMED && path == delta->new_file.path)
            return QByteArray(delta->old_file.path);
    }
    return {};
}

// A commit waiting to be visited, with the file's path in it. operator< makes std::priority_queue
// yield the latest commit time first; git_commit_time is the committer's time, not the author's.
struct Pending {
    git_time_t time;
    std::shared_ptr<git_commit> commit;
    QByteArray path;
    bool operator<(const Pending& other) const { return time < other.time; }
};

// Shared ownership lets pending.top() be copied out before pop without freeing the commit;
// git_commit_free runs when the last copy goes.
std::shared_ptr<git_commit> Share(git_commit* commit)
{
    return std::shared_ptr<git_commit>(commit, git_commit_free);
}

// A null text from libgit2 gives a null QString.
QString FromGit(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// When libgit2 recorded no error, a fixed text is returned, so callers always have a message to
// show.
QString LastGitError()
{
    const git_error* error = git_error_last();
    return error && error->message ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

// Pairs with git_libgit2_shutdown in the destructor. libgit2 counts these calls, so several
// GitRepository objects may exist at once.
GitRepository::GitRepository()
{
    git_libgit2_init();
}

GitRepository::~GitRepository()
{
    git_repository_free(repository_);
    git_libgit2_shutdown();
}

bool GitRepository::OpenForFile(const QString& filePath)
{
    // Drops any earlier repository first, so a failed open leaves the object empty and
    // RelativePath gives nothing.
    git_repository_free(repository_);
    repository_ = nullptr;
    workDirectory_.clear();
    const QFileInfo file(filePath);
    const QString folder = file.absoluteDir().canonicalPath();
    if (folder.isEmpty())
        return false;
    // With no flags, libgit2 searches from the file's canonical folder upward. The pointer is
    // cleared on failure, so the destructor and the next open free nothing.
    if (git_repository_open_ext(&repository_, QFile::encodeName(folder).constData(), 0, nullptr) != 0) {
        repository_ = nullptr;
        return false;
    }
    const char* work = git_repository_workdir(repository_);
    // A bare repository stays open but keeps no work tree, so RelativePath returns empty for it.
    if (!work)
        return false; // bare
    // Canonical, like the folder in RelativePath, so the prefix test there compares two resolved
    // paths even when the work tree is reached through a link.
    workDirectory_ = QDir(QFile::decodeName(work)).canonicalPath();
    if (workDirectory_.isEmpty())
        return false;
    if (!workDirectory_.endsWith(u'/'))
        workDirectory_ += u'/';
    return !RelativePath(filePath).isEmpty();
}

QString GitRepository::RelativePath(const QString& filePath) const
{
    if (workDirectory_.isEmpty())
        return {};
    const QFileInfo file(filePath);
    const QString folder = file.absoluteDir().canonicalPath();
    if (folder.isEmpty())
        return {};
    // Only the folder has to exist, not the file. A root folder "/" already ends in "/". Example:
    // work tree "/w/repo/" and folder "/w/repo/docs" give "docs/a.qrv".
    const QString path = (folder.endsWith(u'/') ? folder : folder + u'/') + file.fileName();
    // The work tree ends in "/", so "/w/repo2/a" does not pass as lying inside "/w/repo/".
    if (!path.startsWith(workDirectory_))
        return {};
    const QString relative = path.mid(workDirectory_.size());
    // Git's own folder holds no work-tree files.
    if (relative == u".git" || relative.startsWith(QStringLiteral(".git/")))
        return {};
    return relative;
}

QString GitRepository::ReadBlob(const QByteArray& blobId, QByteArray& bytes) const
{
    git_oid id;
    if (git_oid_fromstrn(&id, blobId.constData(), size_t(blobId.size())) != 0)
        return LastGitError();
    git_blob* raw = nullptr;
    if (git_blob_lookup(&raw, repository_, &id) != 0)
        return LastGitError();
    const BlobPtr blob(raw);
    const auto size = git_blob_rawsize(blob.get());
    // The bytes are copied before the blob is freed, because the raw content belongs to the blob.
    // On any failure `bytes` is left untouched.
    bytes = QByteArray(static_cast<const char*>(git_blob_rawcontent(blob.get())), qsizetype(size));
    return {};
}

QByteArray GitRepository::WorkingBlobId(const QString& relativePath) const
{
    git_oid id;
    const QByteArray absolute = QFile::encodeName(workDirectory_ + relativePath);
    const QByteArray relative = relativePath.toUtf8();
    // Hashes the work-tree file as git would store it, with the filters that apply to that path,
    // so an equal id means the working copy matches a committed blob. Any failure, such as a
    // missing file, gives the empty id.
    if (git_repository_hashfile(&id, repository_, absolute.constData(), GIT_OBJECT_BLOB, relative.constData()) != 0)
        return {};
    return Hex(&id);
}

bool IsInGitWorkTree(const QString& filePath)
{
    // A repository opened only to answer the question; it is freed on return.
    GitRepository repository;
    return repository.OpenForFile(filePath);
}

GitFileLog ReadGitFileLog(const GitRepository& repository, const QString& relativePath)
{
    GitFileLog log;
    git_repository* repo = repository.Handle();
    git_reference* rawHead = nullptr;
    // When HEAD cannot be resolved, as in a repository with no commit yet, the log comes back
    // empty with no warning.
    if (git_repository_head(&rawHead, repo) != 0)
        return log; // no commit yet
    const ReferencePtr head(rawHead);
    git_object* peeled = nullptr;
    if (git_reference_peel(&peeled, head.get(), GIT_OBJECT_COMMIT) != 0) {
        log.warning = LastGitError();
        return log;
    }
    // Newest first by commit date, as `git log`; each commit carries the file's name on its line.
    std::priority_queue<Pending> pending;
    std::unordered_set<std::string> seen;
    // Each commit is queued once per walk. A commit that a second line reaches later, after a
    // merge, is dropped and keeps the path it was first reached with.
    auto push = [&](std::shared_ptr<git_commit> commit, QByteArray path) {
        const QByteArray key = RawKey(git_commit_id(commit.get()));
        if (!seen.insert(key.toStdString()).second)
            return;
        const git_time_t time = git_commit_time(commit.get());
        pending.push({time, std::move(commit), std::move(path)});
    };
    push(Share(reinterpret_cast<git_commit*>(peeled)), relativePath.toUtf8());

    while (!pending.empty()) {
        const Pending each = pending.top();
        pending.pop();
        git_commit* commit = each.commit.get();
        git_oid blob;
        // hasFile is false where the path is absent from this commit, for example where it was
        // deleted. Such a commit is never listed, but parents that have the path are still
        // followed.
        const bool hasFile = BlobAt(commit, each.path, blob);
        const unsigned parentCount = git_commit_parentcount(commit);
        struct Parent {
            std::shared_ptr<git_commit> commit;
            QByteArray path;
            bool same;
        };
        std::vector<Parent> parents;
        bool sameAsOne = false;
        for (unsigned k = 0; k < parentCount; ++k) {
            git_commit* rawParent = nullptr;
            if (git_commit_parent(&rawParent, commit, k) != 0) {
                // A shallow clone ends here; a missing object loses the older part of this line.
                if (log.warning.isEmpty()) {
                    log.warning = QStringLiteral("the commits before ") +
                                  QString::fromLatin1(Hex(git_commit_id(commit)).left(7)) +
                                  QStringLiteral(" could not be read (a shallow clone or a missing object: ") +
                                  LastGitError() + u')';
                }
                continue;
            }
            Parent parent{Share(rawParent), each.path, false};
            git_oid parentBlob;
            bool parentHas = BlobAt(rawParent, parent.path, parentBlob);
            // A rename is looked for only when this commit has the file and the parent lacks its
            // path, so a plain deletion or an unchanged name costs no tree diff.
            if (!parentHas && hasFile) {
                const QByteArray old = RenamedFrom(repo, rawParent, commit, each.path);
                if (!old.isEmpty()) {
                    parent.path = old;
                    parentHas = BlobAt(rawParent, old, parentBlob);
                }
            }
            if (!parentHas)
                continue; // the file begins on this line here
            // A parent counts as the same only when both name and blob match, so a pure rename
            // also makes this commit a version.
            parent.same = hasFile && parent.path == each.path && git_oid_equal(&blob, &parentBlob);
            sameAsOne = sameAsOne || parent.same;
            parents.push_back(std::move(parent));
        }
        // Listed when the commit has the file and no parent held it unchanged: a new file, a
        // change, a rename, or a merge that differs from every parent.
        if (hasFile && !sameAsOne) {
            GitVersion version;
            version.commit = QString::fromLatin1(Hex(git_commit_id(commit)));
            const git_signature* author = git_commit_author(commit);
            // The author's time, shifted by the author's offset in minutes, keeps the author's own
            // zone.
            version.when = QDateTime::fromSecsSinceEpoch(qint64(author->when.time), Qt::OffsetFromUTC,
                                                         author->when.offset * 60);
            version.author = FromGit(author->name);
            version.subject = FromGit(git_commit_summary(commit));
            version.path = QString::fromUtf8(each.path);
            version.blobId = Hex(&blob);
            log.versions.push_back(std::move(version));
        }
        // A merge that kept one parent's file took nothing from the others: follow that one only.
        for (Parent& parent : parents) {
            if (sameAsOne && !parent.same)
                continue;
            // When no parent kept the file unchanged, every parent that has the file is followed,
            // each with the path it had there. Otherwise only the first unchanged parent is
            // followed.
            push(std::move(parent.commit), std::move(parent.path));
            if (sameAsOne)
                break;
        }
    }
    return log;
}

} // namespace qrv
