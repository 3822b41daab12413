#include "ReportFiles.h"

#include "profile/SaveFile.h"
#include "util/NumberText.h"
#include "util/TextCodec.h"
#include "util/TextRoutines.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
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

QString ReportNumber(double value)
{
    // Whole numbers below 1E+15 are written as their digits by NumberToText too.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return value == 0 ? QStringLiteral("0") : QString::number(qint64(value));
    return NumberToText(value);
}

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

QString CollectText(const TextProducer& produce)
{
    QString text;
    produce([&text](QStringView piece) { text += piece; });
    return text;
}

QString WriteReportFile(const QString& path, const TextProducer& produce, qsizetype expectedBytes)
{
    try {
        QByteArray bytes;
        bytes.reserve(expectedBytes);
        bool fits = true;
        bool anyHigh = false;
        produce([&](QStringView piece) {
            if (fits)
                fits = AppendAsWindows1252(bytes, piece, anyHigh);
        });
        // As EncodeText: UTF-8 with a byte-order mark when a character does not fit, or when the
        // bytes would read back as UTF-8 and so as other characters.
        if (!fits || (anyHigh && IsValidUtf8(bytes.constData(), bytes.size()))) {
            bytes = QByteArrayLiteral("\xEF\xBB\xBF");
            produce([&bytes](QStringView piece) { bytes += piece.toUtf8(); });
        }
        return ReportErrorText(WriteFileAtomically(path, bytes), path);
    } catch (const std::bad_alloc&) {
        // The hierarchy indents every level: a tree nested many thousands deep needs more memory
        // than there is. Any older report stays as it was.
        return QStringLiteral("Error 7:") + LineBreak + QStringLiteral("Out of memory");
    }
}

} // namespace qrv
