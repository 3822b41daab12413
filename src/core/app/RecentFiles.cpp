#include "RecentFiles.h"

#include "util/Files.h"

#include <QDir>

namespace qrv {

namespace {

// Linux file names differ by capitals: paths compare exactly, once made absolute and clean. A
// path from an old Windows profile ("C:\\...") is kept as it is.
QString CleanPath(const QString& path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : path;
}

} // namespace

int RecentFiles::FindFile(const QString& fileName) const
{
    const QString wanted = CleanPath(fileName);
    for (qsizetype i = 0; i < files_.size(); ++i) {
        if (files_[i] == wanted)
            return int(i) + 1;
    }
    return 0;
}

QString RecentFiles::GetFile(int index) const
{
    if (index < 1 || index > files_.size())
        return {};
    return files_[index - 1];
}

void RecentFiles::AddFile(const QString& fileName)
{
    const int index = FindFile(fileName);
    if (index == 0)
        AddFileAsFirstInCollection(fileName);
    else
        PromoteFile(index);
}

void RecentFiles::PromoteFile(int index)
{
    if (index > files_.size() || index <= 1)
        return;
    const QString path = files_.takeAt(index - 1);
    AddFileAsFirstInCollection(path);
}

void RecentFiles::AddFileAsFirstInCollection(const QString& fileName)
{
    // The list is kept in the settings file one line a path: a path with a line break is not listed.
    if (fileName.contains(u'\r') || fileName.contains(u'\n'))
        return;
    files_.prepend(CleanPath(fileName));
}

QString RecentFiles::DisplayText(const QString& path) const
{
    const QString samples = startupDirectory_ + QStringLiteral("/Risk Profiles/");
    if (path.startsWith(samples))
        return FileNameOfPath(path);
    return path;
}

QStringList RecentFiles::DisplayTexts() const
{
    QStringList texts;
    for (const QString& path : files_)
        texts.append(DisplayText(path));
    return texts;
}

void RegisterSampleProfiles(RecentFiles& list, const QString& dataFolder)
{
    list = RecentFiles();
    list.SetStartupDirectory(dataFolder);
    for (const QString& name : SampleProfileNames) {
        const QString path = dataFolder + QStringLiteral("/Risk Profiles/") + name + QStringLiteral(".qrv");
        if (FileExists(path))
            list.AddFile(path);
    }
}

} // namespace qrv
