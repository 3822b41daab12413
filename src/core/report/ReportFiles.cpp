#include "ReportFiles.h"

#include "profile/SaveFile.h"
#include "util/TextCodec.h"
#include "util/TextRoutines.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <new>

namespace qrv {

namespace {

// The save routine names the file in its message; the Report window's message holds only the
// number and the system's description.
QString ReportErrorText(const QString& saveError, const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral("^Error (\\d+): Could not (?:open|write to) file '"));
    const QRegularExpressionMatch match = pattern.match(saveError);
    const QString middle = path + QStringLiteral("'.") + LineBreak;
    if (!match.hasMatch() || !saveError.mid(match.capturedLength()).startsWith(middle))
        return saveError;
    return QStringLiteral("Error ") + match.captured(1) + u':' + LineBreak +
           saveError.mid(match.capturedLength() + middle.size());
}

QString ComparablePath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString DefaultReportPath(const QString& reportsFolder, QDate today)
{
    return reportsFolder + u'/' + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".html");
}

bool IsSameFile(const QString& path, const QString& otherPath)
{
    if (path.isEmpty() || otherPath.isEmpty())
        return false;
    return ComparablePath(path) == ComparablePath(otherPath);
}

QString OpenProfileFileMessage(const QString& path)
{
    return QStringLiteral("The file '") + path +
           QStringLiteral("' holds the open risk profile. Please choose another filename");
}

QString WriteReportFile(const QString& path, const std::function<QString()>& makeText)
{
    try {
        return ReportErrorText(WriteFileAtomically(path, EncodeText(makeText())), path);
    } catch (const std::bad_alloc&) {
        // The hierarchy indents every level: a tree nested many thousands deep needs more memory
        // than there is. Any older report stays as it was.
        return QStringLiteral("Error 7:") + LineBreak + QStringLiteral("Out of memory");
    }
}

} // namespace qrv
