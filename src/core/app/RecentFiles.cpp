#include "RecentFiles.h"

#include "util/Files.h"

namespace qrv {

int RecentFiles::FindFile(const QString& fileName) const
{
    for (qsizetype i = 0; i < files_.size(); ++i) {
        if (files_[i].compare(fileName, Qt::CaseInsensitive) == 0)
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
    files_.prepend(fileName);
}

QString RecentFiles::DisplayText(const QString& path) const
{
    const QString samples = startupDirectory_ + QStringLiteral("/Risk Profiles/");
    if (path.startsWith(samples, Qt::CaseInsensitive))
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
