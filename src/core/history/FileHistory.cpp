#include "FileHistory.h"

#include "GitFileLog.h"
#include "analysis/ProfileDiff.h"
#include "model/Profile.h"
#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "profile/ProfileLoader.h"
#include "util/TextRoutines.h"

#include <QFileInfo>

#include <memory>
#include <new>
#include <unordered_map>

namespace qrv {

QString NotInGitMessage(const QString& filePath)
{
    return QStringLiteral("The file '") + filePath + QStringLiteral("' is not in a git work tree");
}

QString NoCommittedVersionMessage(const QString& filePath)
{
    return QStringLiteral("The file '") + filePath + QStringLiteral("' has no committed version in git");
}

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
        const qint32 wanted = parent < 0 ? 0 : depth[size_t(parent)] + 1;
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

class FileHistoryReader {
public:
    FileHistoryReader(const GitRepository& repository, const QString& filePath, const QString& appPath,
                      FileHistory& history)
        : repository_(repository), filePath_(filePath), history_(history)
    {
        environment_.AppPath = appPath;
    }

    void Run(std::vector<HistoryVersion> versions)
    {
        // A version whose contents another version shares is read once and kept until its last use.
        std::unordered_map<QByteArray, int> uses;
        for (const HistoryVersion& version : versions)
            ++uses[Key(version)];
        std::unordered_map<QByteArray, std::shared_ptr<Profile>> kept;
        std::shared_ptr<Profile> newer;
        std::vector<const Risk*> tracked;
        int unreadable = 0;
        QString firstError;
        for (HistoryVersion& version : versions) {
            const QByteArray key = Key(version);
            std::shared_ptr<Profile> profile;
            if (const auto it = kept.find(key); it != kept.end()) {
                profile = it->second;
            } else {
                profile = std::make_shared<Profile>();
                profile->Reset();
                if (const QString error = Load(version, *profile); !error.isEmpty()) {
                    if (unreadable++ == 0)
                        firstError = error;
                    continue;
                }
            }
            if (--uses[key] > 0)
                kept[key] = profile;
            else
                kept.erase(key);

            const RiskEvaluation evaluation(profile->RootRisk());
            const auto& rows = evaluation.Rows();
            if (!newer) {
                tracked.reserve(rows.size());
                for (const RiskEvaluation::Row& row : rows) {
                    tracked.push_back(row.risk);
                    history_.riskNames_.append(row.risk->Name());
                    history_.riskParents_.push_back(qint32(row.parent));
                }
            } else {
                HistoryVersion& newerVersion = history_.versions.back();
                if (profile == newer) {
                    newerVersion.changes = 0;
                } else {
                    newerVersion.changes = qsizetype(CompareProfiles(*profile, *newer).changes.size());
                    const RiskPairing pairing = PairRisks(profile->RootRisk(), newer->RootRisk());
                    for (const Risk*& risk : tracked)
                        risk = risk ? pairing.OldOf(risk) : nullptr;
                    tracked[0] = &profile->RootRisk(); // the top risk is the file, whatever its name
                }
            }
            version.risks = qsizetype(rows.size());
            for (const Risk* risk : tracked) {
                history_.values_.push_back(risk ? qint16(evaluation.RiskValue(*risk)) : qint16(-1));
                history_.tolerables_.push_back(risk ? qint16(risk->TolerableRisk()) : qint16(-1));
            }
            history_.versions.push_back(std::move(version));
            newer = profile;
        }
        if (unreadable > 0) {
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
    static QByteArray Key(const HistoryVersion& version)
    {
        return version.IsWorkingCopy() ? QByteArray("working copy") : version.blobId;
    }

    QString Load(const HistoryVersion& version, Profile& profile)
    {
        if (version.IsWorkingCopy())
            return LoadProfileFile(profile, filePath_, nullptr, environment_);
        QByteArray bytes;
        if (const QString error = repository_.ReadBlob(version.blobId, bytes); !error.isEmpty())
            return error;
        return LoadProfileBytes(profile, bytes, filePath_, environment_);
    }

    const GitRepository& repository_;
    QString filePath_;
    FileHistory& history_;
    LoadEnvironment environment_;
};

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
        FileHistoryReader reader(repository, absolute, appPath, history);
        if (!log.warning.isEmpty())
            reader.AddWarning(QStringLiteral("The history is incomplete: ") + log.warning);
        reader.Run(std::move(versions));
        if (history.versions.empty() || history.versions.back().IsWorkingCopy()) {
            const QString warning = history.warning;
            history = FileHistory();
            return NoCommittedVersionMessage(absolute) + LineBreak + warning;
        }
        return {};
    } catch (const std::bad_alloc&) {
        history = FileHistory();
        return QStringLiteral("Error: Out of memory while reading the history of '") + absolute + u'\'';
    }
}

QString WhyNoHistory(const QString& filePath)
{
    if (filePath.isEmpty())
        return QStringLiteral("The profile has not been saved to a file yet");
    if (!IsInGitWorkTree(filePath))
        return QStringLiteral("The profile's file is not in a git work tree");
    return {};
}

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
    if (const QString error = repository.ReadBlob(version.blobId, bytes); !error.isEmpty())
        return QStringLiteral("Error: The version ") + version.ShortCommit() + QStringLiteral(" could not be read: ") +
               error;
    return LoadProfileBytes(profile, bytes, filePath, environment);
}

} // namespace qrv
