#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qrv {

// One version of a profile file: a commit that changed it, or the working copy.
struct HistoryVersion {
    QString commit;    // the full 40-hex id; empty for the working copy
    QDateTime when;    // the commit's author date; the file's modification time for the working copy
    QString author;
    QString subject;
    QString path;      // relative to the work tree, at that version
    QByteArray blobId; // empty for the working copy
    qsizetype risks = 0;
    std::optional<qsizetype> changes; // from the version before (as `diff` counts); none for the oldest

    bool IsWorkingCopy() const { return commit.isEmpty(); }
    QString ShortCommit() const { return commit.left(7); }
};

// The versions of a profile file kept in git, newest first, and the value and tolerable level of
// each risk of the newest version in each version, the risk followed back through renames and
// moves as the diff pairs risks.
class FileHistory {
public:
    std::vector<HistoryVersion> versions;
    // Versions that could not be read (a shallow clone, a missing object, a version that is no
    // profile): a message to show beside those that could.
    QString warning;
    QString workDirectory;   // the repository's work tree, ending in "/"

    // The number of risks of the newest version; risk 0 is the top risk.
    int RiskCount() const { return int(riskNames_.size()); }
    // The risk of the newest version named by `names` from the top risk down (the top risk named
    // after the file, as FullName shows), the first in display order; -1 when none is.
    int RiskIndex(const QStringList& names) const;
    std::optional<int> Value(size_t version, int risk) const { return At(values_, version, risk); }
    std::optional<int> Tolerable(size_t version, int risk) const { return At(tolerables_, version, risk); }

private:
    friend class FileHistoryReader;
    std::optional<int> At(const std::vector<qint16>& table, size_t version, int risk) const;

    QStringList riskNames_;           // own names, in display order
    std::vector<qint32> riskParents_; // the parent's index, -1 for the top risk
    std::vector<qint16> values_;     // [version * risks + risk], -1 where the risk does not exist
    std::vector<qint16> tolerables_;
};

// Reads the history of the profile file at `filePath` (`appPath` as for opening the file).
// Returns the empty text, or the message when the file lies in no git work tree or has no
// committed version.
QString ReadFileHistory(const QString& filePath, const QString& appPath, FileHistory& history);

// Whether a History can be shown for the file, and why not: the empty text when it can.
QString WhyNoHistory(const QString& filePath);

class Profile;
// Reads one version of the file into a fresh profile named after `filePath`, from memory.
QString LoadHistoryVersion(const HistoryVersion& version, const QString& filePath, const QString& appPath,
                           Profile& profile);

// The messages.
QString NotInGitMessage(const QString& filePath);
QString NoCommittedVersionMessage(const QString& filePath);

} // namespace qrv
