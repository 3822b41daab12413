#include "ProfileLoader.h"

#include "app/ActivityLog.h"
#include "model/Profile.h"
#include "util/Files.h"
#include "util/TextRoutines.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace qrv {

namespace {

QString CheckReadable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return OpenFailure(53, path, QStringLiteral("File not found"));
    if (info.isDir())
        return OpenFailure(75, path, QStringLiteral("Path/File access error: the path is a folder"));
    if (!info.isFile()) // a device or pipe: read without end, or waiting for a writer
        return OpenFailure(75, path, QStringLiteral("Path/File access error: the path is not a regular file"));
    if (info.size() > MaximumProfileFileSize)
        return OpenFailure(7, path, QStringLiteral("The file is too large to be a risk profile"));
    return {};
}

// Nothing but a byte-order mark and white space: an empty file.
bool IsBlank(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        bytes = bytes.sliced(3);
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

void ReplaceSubrisks(Risk& target, ParseResult& parsed, ActivityLog* log, SubriskList* replaced)
{
    // As removing each subrisk in turn: every removed risk is logged, deepest first.
    SubriskList taken = target.TakeAllSubrisks();
    for (const auto& removed : taken) {
        if (log) {
            ForEachPostOrder(*removed, [log](const Risk& risk) {
                log->LogActivity(QStringLiteral("Deleted risk '") + risk.Name() + u'\'');
            });
        }
    }
    if (replaced)
        *replaced = std::move(taken);
    if (parsed.ParsedRisk) {
        for (auto& subrisk : parsed.ParsedRisk->TakeAllSubrisks())
            target.AddSubrisk(std::move(subrisk));
    }
}

// The reading of a profile's bytes, from a file or from memory; `path` names the top risk and
// the messages.
QString ParseBytes(Profile& profile, QByteArrayView bytes, const QString& path, Risk* importTarget,
                   const LoadEnvironment& env, bool bytesAreOurs)
{
    const bool isImport = importTarget != nullptr;
    // The tree takes about twice the file's size.
    LargePageHeap heap(bytes.size() >= (qint64(16) << 20) ? bytes.size() * 2 : 0);
    ReaderContext context;
    context.Heap = &heap;
    context.IsImport = isImport;
    context.LevelsAbove = isImport ? importTarget->Level() - 1 : 0;
    context.AppPath = env.AppPath;
    context.NamesAndValuesOnly = env.NamesAndValuesOnly;
    // A byte-order mark is no part of the first line even when the rest is not UTF-8 (text
    // added by another editor): kept, it hid the top risk's line, and the first subrisk was
    // read as the whole profile, so a save dropped everything else.
    const qsizetype bom = bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")) ? 3 : 0;
    ParseResult parsed;
    if (env.NamesAndValuesOnly) {
        // Only names are decoded here: read as UTF-8 first and check the whole file only
        // when a name held a byte that another encoding would read differently. A full read
        // quotes values in its messages, so a failure needs the check as well.
        parsed = ParseProfile(bytes.sliced(bom), profile, context, env.Progress);
        if ((context.DecodedHighBytes || !parsed.Error.isEmpty()) &&
            !IsValidUtf8(bytes.data() + bom, bytes.size() - bom)) {
            context.Encoding = TextEncoding::Windows1252;
            parsed = ParseProfile(bytes.sliced(bom), profile, context, env.Progress);
        }
    } else {
        context.Encoding = DetectEncoding(bytes).encoding;
        context.ReleaseReadBytes = bytesAreOurs; // read once, and the caller's buffer is ours
        parsed = ParseProfile(bytes.sliced(bom), profile, context, env.Progress);
    }
    if (env.Progress)
        env.Progress(1, 0, parsed.RiskTotal);
    if (!parsed.Error.isEmpty())
        return QStringLiteral("Error: ") + parsed.Error;
    // A file that is not a profile at all must not become one that a save would put in its
    // place; an empty file is a fresh profile. (A full read hands back the memory of lines
    // it has passed only after a line that is not blank, so `bytes` still tells.)
    if (!isImport && !parsed.ParsedRisk && !parsed.StaffBlockSeen && !IsBlank(bytes))
        return NoRiskProfileMessage(path);

    if (isImport) {
        // Without a risk block there is nothing to import: the target keeps its subrisks.
        if (!parsed.ParsedRisk)
            return NoRiskProfileMessage(path);
        ReplaceSubrisks(*importTarget, parsed, env.Log, env.ReplacedSubrisks);
        profile.SetModified();
    } else {
        Risk& root = profile.RootRisk();
        profile.RenameRootRisk(FileNameOfPath(path));
        if (parsed.ParsedRisk)
            parsed.ParsedRisk->CopyBasicPropertiesTo(root);
        ReplaceSubrisks(root, parsed, nullptr, nullptr);
        profile.ClearModified();
    }
    if (env.Progress)
        env.Progress(1, parsed.RiskTotal, parsed.RiskTotal);
    return {};
}

} // namespace

QString OpenFailure(int number, const QString& path, const QString& description)
{
    return QStringLiteral("Error %1: Could not open file '").arg(number) + path + QStringLiteral("'.") + LineBreak +
           description;
}

std::function<void(const QString&)> AfterProfileFileOpened;

QString LoadProfileFile(Profile& profile, const QString& path, Risk* importTarget, const LoadEnvironment& env)
{
    try {
        if (const QString error = CheckReadable(path); !error.isEmpty())
            return error;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return OpenFailure(70, path, file.errorString());
        // Read into memory rather than mapped: a mapped file that another program truncates
        // meanwhile would end the program with SIGBUS.
        const qint64 size = file.size();
        FileBuffer content(size);
        if (size > 0) {
            if (AfterProfileFileOpened)
                AfterProfileFileOpened(path);
            qint64 done = 0;
            while (done < size) {
                const qint64 read = file.read(content.data() + done, size - done);
                if (read < 0)
                    return OpenFailure(57, path, file.errorString());
                if (read == 0)
                    return OpenFailure(57, path, QStringLiteral("The file was shortened while it was being read"));
                done += read;
            }
        }
        return ParseBytes(profile, QByteArrayView(content.data(), size), path, importTarget, env, true);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Error: Out of memory while reading '") + path + u'\'';
    }
}

QString LoadProfileBytes(Profile& profile, QByteArrayView bytes, const QString& path, const LoadEnvironment& env)
{
    try {
        if (bytes.size() > MaximumProfileFileSize)
            return OpenFailure(7, path, QStringLiteral("The file is too large to be a risk profile"));
        return ParseBytes(profile, bytes, path, nullptr, env, false);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Error: Out of memory while reading '") + path + u'\'';
    }
}

} // namespace qrv
