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

QString CollectText(const TextProducer& produce, TextEncoding written)
{
    QString text;
    produce([&text](QStringView piece) { text += piece; }, written);
    return text;
}

QString CollectEncodedText(const TextProducer& produce)
{
    const QString text = CollectText(produce, TextEncoding::Windows1252);
    if (!EncodeText(text).startsWith("\xEF\xBB\xBF"))
        return text;
    return CollectText(produce, TextEncoding::Utf8);
}

QString WriteReportFile(const QString& path, const TextProducer& produce, qsizetype expectedBytes)
{
    // The bytes go to the file in pieces as they are made: a report of a large profile is never
    // held whole.
    constexpr qsizetype kPieceSize = qsizetype(1) << 20;
    try {
        bool utf8 = false;
        const QString error = WriteFileAtomically(path, [&](const ByteSink& sink) {
            QByteArray bytes;
            bytes.reserve(std::min(expectedBytes, kPieceSize) + 65536);
            bool written = true;
            if (utf8) {
                bytes = QByteArrayLiteral("\xEF\xBB\xBF");
                produce(
                    [&](QStringView piece) {
                        if (!written)
                            return;
                        bytes += piece.toUtf8();
                        if (bytes.size() >= kPieceSize) {
                            written = sink(bytes);
                            bytes.clear();
                        }
                    },
                    TextEncoding::Utf8);
                sink(bytes);
                return Produced::Complete;
            }
            utf8 = true;
            bool fits = true;
            bool anyHigh = false;
            Utf8Check check;
            auto flush = [&] {
                // Pieces before the first high byte are ASCII, and so valid UTF-8.
                if (anyHigh)
                    check.Add(bytes);
                written = sink(bytes);
                bytes.clear();
            };
            produce(
                [&](QStringView piece) {
                    if (!fits || !written)
                        return;
                    fits = AppendAsWindows1252(bytes, piece, anyHigh);
                    if (fits && bytes.size() >= kPieceSize)
                        flush();
                },
                TextEncoding::Windows1252);
            if (!written)
                return Produced::Complete; // the failure is reported
            // As EncodeText: UTF-8 with a byte-order mark when a character does not fit, or when
            // the bytes would read back as UTF-8 and so as other characters.
            if (!fits)
                return Produced::StartOver;
            flush();
            return written && anyHigh && check.Valid() ? Produced::StartOver : Produced::Complete;
        });
        return ReportErrorText(error, path);
    } catch (const std::bad_alloc&) {
        // The hierarchy indents every level: a tree nested many thousands deep needs more memory
        // than there is. Any older report stays as it was.
        return QStringLiteral("Error 7:") + LineBreak + QStringLiteral("Out of memory");
    }
}

} // namespace qrv
