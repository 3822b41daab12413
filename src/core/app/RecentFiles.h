#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace qrv {

// The recently used profile files, most recent first; no path twice (compared exactly). All of
// them are offered; only the first MaximumFiles are kept in the settings file.
class RecentFiles {
public:
    static constexpr int MaximumFiles = 9;

    int FilesToUse() const { return std::min<int>(MaximumFiles, int(files_.size())); }
    void SetStartupDirectory(const QString& folder) { startupDirectory_ = QDir::cleanPath(folder); }
    QString StartupDirectory() const { return startupDirectory_; }

    int FindFile(const QString& fileName) const; // place from 1, 0 when absent
    QString GetFile(int index) const;            // from 1; empty text beyond the end
    void AddFile(const QString& fileName);       // to the top, or promoted when present
    void PromoteFile(int index);
    void AddFileAsFirstInCollection(const QString& fileName);

    // How a path is shown in a list: the file name alone below the program's "Risk Profiles"
    // folder, else the full path.
    QString DisplayText(const QString& path) const;
    QStringList DisplayTexts() const;

    const QStringList& Files() const { return files_; }
    void Clear() { files_.clear(); }

private:
    QStringList files_;
    QString startupDirectory_;
};

inline const QStringList SampleProfileNames = {
    QStringLiteral("QRV Test Script"), QStringLiteral("Telecoms Systems"), QStringLiteral("Suppliers"),
    QStringLiteral("Healthcare"),      QStringLiteral("Customers"),        QStringLiteral("Corporate"),
    QStringLiteral("Client Server System")};

// Starts the list with the sample profiles found in dataFolder + "/Risk Profiles", the first
// sample ending up last.
void RegisterSampleProfiles(RecentFiles& list, const QString& dataFolder);

} // namespace qrv
