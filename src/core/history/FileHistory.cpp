/*
 * Builds the history of one profile file from git. ReadFileHistory lists the committed versions
 * newest first, putting the file on disk ahead of them when it differs from the last commit.
 * FileHistoryReader then reads each version and records, for each followed risk, its value and its
 * tolerable risk. The followed risks are the rows of the newest readable version, paired into each
 * older version in turn. While the reader compares versions, a VersionLoader parses the coming
 * ones on background threads, and versions that share one blob are parsed once. At and RiskIndex
 * answer lookups on the flat tables that result.
 */
#include "FileHistory.h"

#include "GitFileLog.h"
#include "analysis/ProfileDiff.h"
#include "model/Profile.h"
#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "profile/ProfileLoader.h"
#include "util/TextRoutines.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace qrv {

QString NotInGitMessage(const QString& filePath)
{
    return QStringLiteral("The file '") + filePath + QStringLiteral("' is not in a git work tree");
}

QString NoCommittedVersionMessage(const QString& filePath)
{
    return QStringLiteral("The file '") + filePath + QStringLiteral("' has no committed version in git");
}

// The table is laid out as Run fills values_ and tolerables_: one entry per followed risk, version
// after version. With 3 risks, version 2 and risk 1 sit at 2*3+1 = 7. A negative entry marks a
// risk that version lacks.
std::optional<int> FileHistory::At(const std::vector<qint16>& table, size_t version, int risk) const
{
    const qsizetype count = riskNames_.size();
    if (risk < 0 || risk >= count || version >= versions.size())
        return std::nullopt;
    const qint16 value = table[version * size_t(count) + size_t(risk)];
    if (value < 0)
        return std::nullopt;
    return value;
}

int FileHistory::RiskIndex(const QStringList& names) const
{
    if (names.isEmpty() || riskNames_.isEmpty())
        return -1;
    // The rows are in display order, each after its parent: a row matches the path down to its
    // depth when its parent matches the path down to the depth above. The first full match wins.
    std::vector<qint32> depth(size_t(riskNames_.size()), -1);
    const qsizetype last = names.size() - 1;
    for (qsizetype i = 0; i < riskNames_.size(); ++i) {
        const qint32 parent = riskParents_[size_t(i)];
        // Example: for the path "File", "Ops", "Fire", a top row "File" gets depth 0 and its child
        // "Ops" depth 1. The child of "Ops" named "Fire" reaches depth 2, the last, and is
        // returned. Names compare exactly, capitals included.
        const qint32 wanted = parent < 0 ? 0 : depth[size_t(parent)] + 1;
        // A row is ruled out when its parent did not match, or when its parent already matched the
        // whole path.
        if (parent >= 0 && (depth[size_t(parent)] < 0 || depth[size_t(parent)] >= last))
            continue;
        if (riskNames_[i] != names[wanted])
            continue;
        depth[size_t(i)] = wanted;
        if (wanted == last)
            return int(i);
    }
    return -1;
}

namespace {

// Reads the versions that need reading, in the order they are used, on a few threads of their own
// while the caller compares those already read; at most a few run ahead of their use. Each thread
// opens the repository itself (libgit2 objects are not shared between threads).
class VersionLoader {
public:
    struct Result {
        std::shared_ptr<Profile> profile;
        QString error;
    };

    VersionLoader(std::vector<const HistoryVersion*> jobs, const QString& filePath, const LoadEnvironment& environment)
        : jobs_(std::move(jobs)), filePath_(filePath), environment_(environment), results_(jobs_.size())
    {
        // The loader runs one or two threads, with a window of one more than that. With two
        // threads, jobs 0 to 2 may be started before the first result is taken.
        const int threads = std::clamp(QThread::idealThreadCount(), 1, 2);
        window_ = size_t(threads) + 1;
        // There are no more threads than jobs; with no jobs, none is started.
        for (int i = 0; i < threads && size_t(i) < jobs_.size(); ++i)
            threads_.emplace_back([this] { Work(); });
    }
    // stopping_ is set under the lock before the notify, so no waiting thread misses the wake-up.
    // Each thread finishes any load in progress, returns at its next wait, and is joined before
    // the members it uses are destroyed.
    ~VersionLoader()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    VersionLoader(const VersionLoader&) = delete;
    VersionLoader& operator=(const VersionLoader&) = delete;

    // The next job's result, waiting for it.
    Result TakeNext()
    {
        // Results come out strictly in job order, so the caller must call this exactly once per
        // job, in the order the jobs were given. The slot is emptied at once so the profile is not
        // held here too. The notify lets a thread blocked by the window start its next job.
        std::unique_lock lock(mutex_);
        const size_t index = taken_;
        changed_.wait(lock, [&] { return results_[index].has_value(); });
        Result result = std::move(*results_[index]);
        results_[index].reset();
        ++taken_;
        changed_.notify_all();
        return result;
    }

private:
    void Work()
    {
        GitRepository repository;
        const bool opened = repository.OpenForFile(filePath_);
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                // A thread waits while starting another job would run window_ jobs or more ahead
                // of those taken. It returns when stopping, or once every job has been started.
                changed_.wait(lock, [&] { return stopping_ || next_ >= jobs_.size() || next_ < taken_ + window_; });
                if (stopping_ || next_ >= jobs_.size())
                    return;
                index = next_++;
            }
            // The load runs outside the lock, so neither the threads nor the caller hold each
            // other up during parsing.
            Result result = Load(*jobs_[index], repository, opened);
            {
                const std::lock_guard lock(mutex_);
                results_[index] = std::move(result);
            }
            changed_.notify_all();
        }
    }

    // A Result holds either a profile or an error, never both, because any error drops the
    // part-read profile. The working copy is read from disk; a committed version is read through
    // this thread's own repository.
    Result Load(const HistoryVersion& version, const GitRepository& repository, bool opened) const
    {
        Result result;
        try {
            result.profile = std::make_shared<Profile>();
            result.profile->Reset();
            if (version.IsWorkingCopy()) {
                result.error = LoadProfileFile(*result.profile, filePath_, nullptr, environment_);
            } else if (!opened) {
                result.error = NotInGitMessage(filePath_);
            } else {
                QByteArray bytes;
                result.error = repository.ReadBlob(version.blobId, bytes);
                if (result.error.isEmpty())
                    result.error = LoadProfileBytes(*result.profile, bytes, filePath_, environment_);
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory while parsing one version becomes that version's error, and
            // the thread carries on.
            result.error = QStringLiteral("Error: Out of memory");
        }
        if (!result.error.isEmpty())
            result.profile.reset();
        return result;
    }

    const std::vector<const HistoryVersion*> jobs_;
    const QString filePath_;
    const LoadEnvironment environment_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<Result>> results_;
    size_t next_ = 0;  // the next job a thread starts
    size_t taken_ = 0; // the jobs handed out
    // The number of jobs that may be started beyond those taken; the constructor sets it.
    size_t window_ = 1;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Committed versions with equal contents share a blob id, and so one key and one load. The working
// copy has a fixed key of its own.
QByteArray VersionKey(const HistoryVersion& version)
{
    return version.IsWorkingCopy() ? QByteArray("working copy") : version.blobId;
}

} // namespace

// Fills a FileHistory from versions given newest first, and gathers its warnings.
class FileHistoryReader {
public:
    FileHistoryReader(const QString& filePath, const QString& appPath, FileHistory& history)
        : filePath_(filePath), history_(history)
    {
        environment_.AppPath = appPath;
    }

    void Run(std::vector<HistoryVersion> versions)
    {
        // A version whose contents another version shares is read once and kept until its last use.
        std::unordered_map<QByteArray, int> uses;
        // loads follows the first use of each key. That is the same order in which the loop below
        // calls TakeNext, and VersionLoader relies on it.
        std::vector<const HistoryVersion*> loads;
        for (const HistoryVersion& version : versions) {
            if (uses[VersionKey(version)]++ == 0)
                loads.push_back(&version);
        }
        VersionLoader loader(std::move(loads), filePath_, environment_);
        std::unordered_set<QByteArray> failed;
        std::unordered_map<QByteArray, std::shared_ptr<Profile>> kept;
        std::shared_ptr<Profile> newer;
        std::vector<const Risk*> tracked;
        int unreadable = 0;
        QString firstError;
        for (HistoryVersion& version : versions) {
            const QByteArray key = VersionKey(version);
            std::shared_ptr<Profile> profile;
            if (const auto it = kept.find(key); it != kept.end()) {
                profile = it->second;
            } else if (failed.count(key)) {
                ++unreadable;
                continue;
            } else {
                VersionLoader::Result loaded = loader.TakeNext();
                if (!loaded.profile) {
                    failed.insert(key);
                    // Only the first error's text is kept for the warning.
                    if (unreadable++ == 0)
                        firstError = loaded.error;
                    continue;
                }
                profile = std::move(loaded.profile);
            }
            // The profile is kept only until the last use of its key. newer, below, still holds
            // the profile just compared.
            if (--uses[key] > 0)
                kept[key] = profile;
            else
                kept.erase(key);

            const RiskEvaluation evaluation(profile->RootRisk());
            const auto& rows = evaluation.Rows();
            // The first readable version fixes the followed risks: the names and parent indices of
            // its rows become riskNames_ and riskParents_, and tracked points at its risks.
            if (!newer) {
                tracked.reserve(rows.size());
                for (const RiskEvaluation::Row& row : rows) {
                    tracked.push_back(row.risk);
                    history_.riskNames_.append(row.risk->Name());
                    history_.riskParents_.push_back(qint32(row.parent));
                }
            } else {
                HistoryVersion& newerVersion = history_.versions.back();
                // Two versions with the same blob share one profile object, so nothing changed,
                // and tracked already points into it.
                if (profile == newer) {
                    newerVersion.changes = 0;
                } else {
                    // The count goes on the newer version, the one pushed last: the changes that
                    // version made over this older one. The oldest version read is never given a
                    // count here.
                    newerVersion.changes = qsizetype(CompareProfiles(*profile, *newer).changes.size());
                    const RiskPairing pairing = PairRisks(profile->RootRisk(), newer->RootRisk());
                    // Each followed risk is mapped from the newer profile into this one. Once a
                    // risk is unmatched, it stays null for every older version.
                    for (const Risk*& risk : tracked)
                        risk = risk ? pairing.OldOf(risk) : nullptr;
                    tracked[0] = &profile->RootRisk(); // the top risk is the file, whatever its name
                }
            }
            // risks counts every row of this version. The tables take one entry per followed risk
            // instead, with -1 for a risk this version lacks.
            version.risks = qsizetype(rows.size());
            for (const Risk* risk : tracked) {
                history_.values_.push_back(risk ? qint16(evaluation.RiskValue(*risk)) : qint16(-1));
                history_.tolerables_.push_back(risk ? qint16(risk->TolerableRisk()) : qint16(-1));
            }
            history_.versions.push_back(std::move(version));
            // An unreadable version never becomes newer, so each comparison runs between the
            // nearest readable versions.
            newer = profile;
        }
        if (unreadable > 0) {
            // unreadable counts every version skipped, including each repeat of a blob that
            // failed.
            const QString count = unreadable == 1 ? QStringLiteral("1 version") : QStringLiteral("%1 versions").arg(unreadable);
            AddWarning(count + QStringLiteral(" could not be read: ") + firstError);
        }
    }

    void AddWarning(const QString& text)
    {
        if (!history_.warning.isEmpty())
            history_.warning += LineBreak;
        history_.warning += text;
    }

private:
    QString filePath_;
    FileHistory& history_;
    LoadEnvironment environment_;
};

// history is cleared at the start and again on each failure after reading began. The caller gets
// either a history with empty text (warnings possibly set), or an empty history with a message.
QString ReadFileHistory(const QString& filePath, const QString& appPath, FileHistory& history)
{
    history = FileHistory();
    const QString absolute = QFileInfo(filePath).absoluteFilePath();
    try {
        GitRepository repository;
        if (!repository.OpenForFile(absolute))
            return NotInGitMessage(absolute);
        const QString relative = repository.RelativePath(absolute);
        GitFileLog log = ReadGitFileLog(repository, relative);
        if (log.versions.empty()) {
            QString message = NoCommittedVersionMessage(absolute);
            if (!log.warning.isEmpty())
                message += LineBreak + log.warning;
            return message;
        }
        history.workDirectory = repository.WorkDirectory();
        std::vector<HistoryVersion> versions;
        versions.reserve(log.versions.size() + 1);
        const QFileInfo file(absolute);
        // The file on disk comes first, as the newest version, only when it exists and its
        // contents differ from the blob of the last commit.
        if (file.isFile() && repository.WorkingBlobId(relative) != log.versions.front().blobId) {
            HistoryVersion working;
            working.when = file.lastModified();
            working.path = relative;
            versions.push_back(std::move(working));
        }
        for (GitVersion& each : log.versions) {
            HistoryVersion version;
            version.commit = each.commit;
            version.when = each.when;
            version.author = std::move(each.author);
            version.subject = std::move(each.subject);
            version.path = std::move(each.path);
            version.blobId = std::move(each.blobId);
            versions.push_back(std::move(version));
        }
        FileHistoryReader reader(absolute, appPath, history);
        // The log's warning is added before Run, so it reads first.
        if (!log.warning.isEmpty())
            reader.AddWarning(QStringLiteral("The history is incomplete: ") + log.warning);
        reader.Run(std::move(versions));
        // Versions run newest first, so a working copy at the back means no committed version
        // could be read. Without a committed version there is no history.
        if (history.versions.empty() || history.versions.back().IsWorkingCopy()) {
            const QString warning = history.warning;
            history = FileHistory();
            return NoCommittedVersionMessage(absolute) + LineBreak + warning;
        }
        return {};
    } catch (const std::bad_alloc&) {
        history = FileHistory();
        return QStringLiteral("Error: Out of memory while reading the history of '") + absolute + u'\'';
    } catch (const std::system_error& error) { // no thread could be started
        history = FileHistory();
        return QStringLiteral("Error: The history of '") + absolute + QStringLiteral("' could not be read: ") +
               QString::fromLocal8Bit(error.what());
    }
}

// Returns empty text when the file may have a history; the git log itself is not read here.
QString WhyNoHistory(const QString& filePath)
{
    if (filePath.isEmpty())
        return QStringLiteral("The profile has not been saved to a file yet");
    if (!IsInGitWorkTree(filePath))
        return QStringLiteral("The profile's file is not in a git work tree");
    return {};
}

// Reads one version on the caller's thread, opening a repository of its own. The profile is reset
// first, so none of its earlier contents is kept.
QString LoadHistoryVersion(const HistoryVersion& version, const QString& filePath, const QString& appPath,
                           Profile& profile)
{
    LoadEnvironment environment;
    environment.AppPath = appPath;
    profile.Reset();
    if (version.IsWorkingCopy())
        return LoadProfileFile(profile, filePath, nullptr, environment);
    GitRepository repository;
    if (!repository.OpenForFile(filePath))
        return NotInGitMessage(filePath);
    QByteArray bytes;
    // A blob that cannot be read is named by its short commit. Errors from LoadProfileBytes come
    // back as that function gives them.
    if (const QString error = repository.ReadBlob(version.blobId, bytes); !error.isEmpty())
        return QStringLiteral("Error: The version ") + version.ShortCommit() + QStringLiteral(" could not be read: ") +
               error;
    return LoadProfileBytes(profile, bytes, filePath, environment);
}

} // namespace qrv
