#include "ProfileWriter.h"

#include "ProfileReader.h"
#include "SaveFile.h"
#include "app/ActivityLog.h"
#include "model/Profile.h"
#include "util/Clock.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/TextCodec.h"
#include "util/TextRoutines.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace qrv {

namespace {

constexpr std::string_view kDashes = "#-------------------------------------------";
constexpr QStringView kEmptyPiece = u"@@@@";
constexpr QStringView kEnd = u"\r\n";

// The writer below produces the same lines into one of three outputs. A save writes Windows-1252
// bytes and starts over in UTF-8 only for the rare profile that needs it; the bytes go to the
// file in pieces of about a megabyte as they are made, so a large profile is never held as
// UTF-16 text or as a whole file of bytes besides its tree.

constexpr qsizetype kPieceSize = qsizetype(1) << 20;

// UTF-16 text, for callers that want the profile text itself.
class TextOutput {
public:
    explicit TextOutput(QString& text) : text_(text) {}
    void Ascii(std::string_view text) { text_ += QLatin1StringView(text.data(), qsizetype(text.size())); }
    void Text(QStringView text) { text_ += text; }
    void Tabs(int count) { text_.resize(text_.size() + count, u'\t'); }
    bool Failed() const { return false; }
    void MayFlush() {}

private:
    QString& text_;
};

// Bytes gathered into pieces for a sink; what each output appends.
class PieceBuffer {
public:
    explicit PieceBuffer(const ByteSink& sink) : sink_(sink), bytes_(kPieceSize + 65536, Qt::Uninitialized) {}
    void Ascii(std::string_view text)
    {
        if (text.empty())
            return;
        std::memcpy(Room(qsizetype(text.size())), text.data(), text.size());
        used_ += qsizetype(text.size());
    }
    void Tabs(int count)
    {
        std::memset(Room(count), '\t', size_t(count));
        used_ += count;
    }
    // Called between lines: hands a full piece to the sink.
    bool MayFlush()
    {
        if (used_ >= kPieceSize)
            Flush();
        return !sinkFailed_;
    }
    void Flush()
    {
        if (!sinkFailed_ && used_ > 0)
            sinkFailed_ = !sink_(QByteArrayView(bytes_.constData(), used_));
        used_ = 0;
    }
    bool SinkFailed() const { return sinkFailed_; }
    QByteArrayView Pending() const { return QByteArrayView(bytes_.constData(), used_); }

    char* Room(qsizetype size)
    {
        if (used_ + size > bytes_.size())
            bytes_.resize(std::max(used_ + size, bytes_.size() * 2));
        return bytes_.data() + used_;
    }
    qsizetype used_ = 0;

private:
    const ByteSink& sink_;
    QByteArray bytes_;
    bool sinkFailed_ = false;
};

// Windows-1252 bytes; stops at the first character that has no such byte.
class Windows1252Output {
public:
    explicit Windows1252Output(const ByteSink& sink) : buffer_(sink) {}
    void Ascii(std::string_view text) { buffer_.Ascii(text); }
    void Tabs(int count) { buffer_.Tabs(count); }
    void Text(QStringView text)
    {
        if (failed_)
            return;
        char* out = buffer_.Room(text.size());
        const char16_t* in = text.utf16();
        const qsizetype size = text.size();
        qsizetype i = 0;
        // Four characters at a time while they are plain ASCII.
        for (; i + 4 <= size; i += 4) {
            std::uint64_t four;
            std::memcpy(&four, in + i, 8);
            if (four & 0xFF80FF80FF80FF80ULL)
                break;
            out[i] = char(four);
            out[i + 1] = char(four >> 16);
            out[i + 2] = char(four >> 32);
            out[i + 3] = char(four >> 48);
        }
        for (; i < size; ++i) {
            const char16_t c = in[i];
            if (c < 0x80) {
                out[i] = char(c);
                continue;
            }
            const int byte = UnicodeToWindows1252(c);
            if (byte < 0) {
                failed_ = true;
                return;
            }
            out[i] = char(byte);
            anyHigh_ = true;
        }
        buffer_.used_ += text.size();
    }
    // Stops the writer at a character without a byte or when the sink has failed.
    bool Failed() const { return failed_ || buffer_.SinkFailed(); }
    void MayFlush()
    {
        if (buffer_.used_ >= kPieceSize)
            Flush();
    }
    void Finish() { Flush(); }
    bool SinkFailed() const { return buffer_.SinkFailed(); }
    // A character without a byte, or high bytes that would read back as UTF-8 (such as
    // "\xC3\xA9"), make the text go out as UTF-8.
    bool NeedsUtf8() const { return failed_ || (anyHigh_ && utf8_.Valid()); }

private:
    void Flush()
    {
        // Pieces before the first high byte are ASCII, and so valid UTF-8.
        if (anyHigh_)
            utf8_.Add(buffer_.Pending());
        buffer_.Flush();
    }

    PieceBuffer buffer_;
    Utf8Check utf8_;
    bool failed_ = false;
    bool anyHigh_ = false;
};

// UTF-8 bytes after a byte-order mark. Pieces are split only at ASCII characters, so encoding
// them one by one gives the bytes of the whole text.
class Utf8Output {
public:
    explicit Utf8Output(const ByteSink& sink) : buffer_(sink) { buffer_.Ascii("\xEF\xBB\xBF"); }
    void Ascii(std::string_view text) { buffer_.Ascii(text); }
    void Text(QStringView text)
    {
        const QByteArray bytes = text.toUtf8();
        buffer_.Ascii(std::string_view(bytes.constData(), size_t(bytes.size())));
    }
    void Tabs(int count) { buffer_.Tabs(count); }
    bool Failed() const { return buffer_.SinkFailed(); }
    void MayFlush() { buffer_.MayFlush(); }
    void Finish() { buffer_.Flush(); }

private:
    PieceBuffer buffer_;
};

template <typename Output>
void WriteLine(Output& out, int tabs, std::string_view text)
{
    out.Tabs(tabs);
    out.Ascii(text);
    out.Ascii("\r\n");
}

// `key` includes its "=".
template <typename Output>
void WriteProperty(Output& out, int tabs, std::string_view key, QStringView value)
{
    out.Tabs(tabs);
    out.Ascii(key);
    out.Text(value);
    out.Ascii("\r\n");
}

template <typename Output>
void WriteAsciiProperty(Output& out, int tabs, std::string_view key, std::string_view value)
{
    out.Tabs(tabs);
    out.Ascii(key);
    out.Ascii(value);
    out.Ascii("\r\n");
}

template <typename Output>
void WriteNumberProperty(Output& out, int tabs, std::string_view key, double value)
{
    char buffer[kNumberTextCapacity];
    WriteAsciiProperty(out, tabs, key, std::string_view(buffer, size_t(FormatNumberText(value, buffer))));
}

template <typename Output>
void WriteWholeProperty(Output& out, int tabs, std::string_view key, int value)
{
    char buffer[16];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    WriteAsciiProperty(out, tabs, key, std::string_view(buffer, size_t(end - buffer)));
}

// Position of the next CR LF from `start`, or -1.
qsizetype FindLineBreak(QStringView text, qsizetype start)
{
    const char16_t* data = text.utf16();
    for (qsizetype i = start; i + 1 < text.size(); ++i) {
        if (data[i] == u'\r' && data[i + 1] == u'\n')
            return i;
    }
    return -1;
}

// Calls `line` with each piece of a multi-line text, an empty piece as "@@@@".
template <typename Line>
void ForEachTextPiece(QStringView text, Line line)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype lineBreak = FindLineBreak(text, start);
        const QStringView piece = lineBreak < 0 ? text.mid(start) : text.mid(start, lineBreak - start);
        line(piece.isEmpty() ? kEmptyPiece : piece);
        if (lineBreak < 0)
            break;
        start = lineBreak + 2;
        // A text ending in a line break has an empty last line: written, or the next save loses it.
        if (start >= text.size()) {
            line(kEmptyPiece);
            break;
        }
    }
}

template <typename Output>
void WriteTextLines(Output& out, int tabs, std::string_view key, QStringView text)
{
    ForEachTextPiece(text, [&](QStringView piece) { WriteProperty(out, tabs, key, piece); });
}

template <typename Output>
void WriteFileHeader(Output& out, const Profile& profile, const QDateTime& updatedAt)
{
    const QDate date = updatedAt.date();
    WriteLine(out, 0, kDashes);
    WriteLine(out, 0, "#  Brackwell");
    WriteLine(out, 0, "#  Quorvane");
    WriteLine(out, 0, "#  Risk Profile");
    // A path may hold line breaks (Linux allows them): written as blanks, the header stays nine lines.
    QString path = profile.CurrentProfileFile;
    path.replace(u'\r', u' ').replace(u'\n', u' ');
    out.Ascii("#  '");
    out.Text(path);
    out.Ascii("'\r\n");
    out.Ascii("#  Last updated at ");
    out.Text(FormatTime(updatedAt.time()) + QStringLiteral(" on ") +
             QStringLiteral("%1/%2/%3")
                 .arg(date.year(), 4, 10, QLatin1Char('0'))
                 .arg(date.month(), 2, 10, QLatin1Char('0'))
                 .arg(date.day(), 2, 10, QLatin1Char('0')));
    out.Ascii("\r\n");
    WriteLine(out, 0, "#  Please do not alter this file by hand");
    WriteLine(out, 0, kDashes);
    WriteLine(out, 0, {});
}

template <typename Output>
void WriteEmployeeDefinitions(Output& out, const Profile& profile)
{
    WriteLine(out, 0, "EmployeeDefinitions=");
    WriteLine(out, 0, "{");
    for (const auto& employee : profile.EmployeeList()) {
        WriteProperty(out, 1, "Employee=", employee->Name);
        WriteLine(out, 1, "{");
        WriteProperty(out, 2, "Title=", employee->Title);
        WriteProperty(out, 2, "Telephone=", employee->Telephone);
        WriteProperty(out, 2, "Department=", employee->Department);
        WriteTextLines(out, 2, "Notes=", employee->Notes);
        WriteLine(out, 1, "}");
    }
    WriteLine(out, 0, "}");
    WriteLine(out, 0, {});
}

template <typename Output>
void WriteRiskProperties(Output& out, const Risk& risk, int depth, bool fullSave, const PropertyFlags& flags,
                         const QString& startupDirectory)
{
    const int tabs = depth + 1;
    auto wanted = [&](PropertyFlag flag) { return fullSave || flags[flag]; };
    WriteAsciiProperty(out, tabs, "Is100PerCentRisk=", risk.Is100PerCentRisk() ? "True" : "False");
    if (wanted(FlagDefinition))
        WriteTextLines(out, tabs, "Nature=", risk.Nature());
    if (wanted(FlagWeight))
        WriteWholeProperty(out, tabs, "Weight=", risk.Weight());
    if (wanted(FlagTolerableRisk))
        WriteWholeProperty(out, tabs, "TolerableRisk=", risk.TolerableRisk());
    if (wanted(FlagDueDate))
        WriteProperty(out, tabs, "DueDate=", risk.GetDueDate());
    if (wanted(FlagRiskManagementNotes))
        WriteTextLines(out, tabs, "RiskManagementNotes=", risk.RiskManagementNotes());
    if (wanted(FlagBudgetNotes))
        WriteTextLines(out, tabs, "BudgetText=", risk.BudgetText());
    if (wanted(FlagBudgetValue))
        WriteNumberProperty(out, tabs, "BudgetValue=", risk.BudgetValue);
    if (wanted(FlagActualNotes))
        WriteTextLines(out, tabs, "ActualText=", risk.ActualText());
    if (wanted(FlagActualValue))
        WriteNumberProperty(out, tabs, "ActualValue=", risk.ActualValue);
    if (fullSave && !risk.Manager(1).isEmpty())
        WriteProperty(out, tabs, "Manager1=", risk.Manager(1));
    if (fullSave && !risk.Manager(2).isEmpty())
        WriteProperty(out, tabs, "Manager2=", risk.Manager(2));
    if (wanted(FlagReferences)) {
        for (const Reference& reference : risk.References())
            WriteProperty(out, tabs, reference.IsURL ? "ReferenceURL=" : "ReferenceFile=",
                          StoredReferenceName(reference, startupDirectory));
    }
}

// The nested blocks without recursion, so any depth of nesting can be written.
template <typename Output>
void WriteRiskBlocks(Output& out, const Risk& top, bool fullSave, const PropertyFlags& flags,
                     const QString& startupDirectory)
{
    struct Frame {
        const Risk* risk;
        size_t next;
    };
    std::vector<Frame> stack;
    auto open = [&](const Risk& risk) {
        // The subrisks come next: fetch them while this block is written.
        PrefetchSubrisks(risk);
        const int tabs = int(stack.size());
        WriteProperty(out, tabs, "Risk=", risk.Name());
        WriteLine(out, tabs, "{");
        WriteRiskProperties(out, risk, tabs, fullSave, flags, startupDirectory);
        stack.push_back({&risk, 0});
        out.MayFlush();
    };
    open(top);
    while (!stack.empty() && !out.Failed()) {
        Frame& frame = stack.back();
        if (frame.next < frame.risk->Subrisks().size()) {
            open(*frame.risk->Subrisks()[frame.next++]);
            continue;
        }
        stack.pop_back();
        WriteLine(out, int(stack.size()), "}");
    }
}

template <typename Output>
void WriteProfile(Output& out, const Profile& profile, const Risk& risk, bool fullSave, const PropertyFlags& flags,
                  const QDateTime& updatedAt, const QString& startupDirectory)
{
    WriteFileHeader(out, profile, updatedAt);
    if (fullSave)
        WriteEmployeeDefinitions(out, profile);
    WriteRiskBlocks(out, risk, fullSave, flags, startupDirectory);
}

} // namespace

void WriteTextProperty(QString& out, QStringView indentation, QStringView key, QStringView text)
{
    ForEachTextPiece(text, [&](QStringView piece) {
        out += indentation;
        out += key;
        out += u'=';
        out += piece;
        out += kEnd;
    });
}

QString MakeProfileText(const Profile& profile, const Risk& risk, bool fullSave, const PropertyFlags& flags,
                        const QDateTime& updatedAt, const QString& startupDirectory)
{
    QString text;
    TextOutput out(text);
    WriteProfile(out, profile, risk, fullSave, flags, updatedAt, startupDirectory);
    return text;
}

namespace {

// The file's bytes in pieces: Windows-1252, or with `utf8` UTF-8 after a byte-order mark. Asks
// to start over (in UTF-8) when the profile needs it.
Produced ProduceProfileBytes(const ByteSink& sink, bool utf8, const Profile& profile, const Risk& risk,
                             bool fullSave, const PropertyFlags& flags, const QDateTime& updatedAt,
                             const QString& startupDirectory)
{
    if (utf8) {
        Utf8Output out(sink);
        WriteProfile(out, profile, risk, fullSave, flags, updatedAt, startupDirectory);
        out.Finish();
        return Produced::Complete;
    }
    Windows1252Output out(sink);
    WriteProfile(out, profile, risk, fullSave, flags, updatedAt, startupDirectory);
    out.Finish();
    return out.NeedsUtf8() && !out.SinkFailed() ? Produced::StartOver : Produced::Complete;
}

} // namespace

QByteArray MakeProfileBytes(const Profile& profile, const Risk& risk, bool fullSave, const PropertyFlags& flags,
                            const QDateTime& updatedAt, const QString& startupDirectory)
{
    QByteArray bytes;
    const ByteSink sink = [&bytes](QByteArrayView piece) {
        bytes += piece;
        return true;
    };
    if (ProduceProfileBytes(sink, false, profile, risk, fullSave, flags, updatedAt, startupDirectory) ==
        Produced::StartOver) {
        bytes.clear();
        ProduceProfileBytes(sink, true, profile, risk, fullSave, flags, updatedAt, startupDirectory);
    }
    return bytes;
}

QString WriteProfileFile(const QString& path, const Profile& profile, const Risk& risk, bool fullSave,
                         const PropertyFlags& flags, const Clock& clock, ActivityLog* log,
                         const QString& startupDirectory)
{
    const QDateTime updatedAt = clock.DateAndTime();
    QString error;
    try {
        bool utf8 = false;
        error = WriteFileAtomically(path, [&](const ByteSink& sink) {
            const Produced produced =
                ProduceProfileBytes(sink, utf8, profile, risk, fullSave, flags, updatedAt, startupDirectory);
            utf8 = true;
            return produced;
        });
    } catch (const std::bad_alloc&) {
        // One tab per level on every line: a tree nested many thousands deep needs more memory
        // than there is. The old file stays as it was.
        error = QStringLiteral("Error 7: Could not write to file '") + path + QStringLiteral("'.") + LineBreak +
                QStringLiteral("Out of memory");
    }
    if (!error.isEmpty())
        return error;
    if (log)
        log->LogActivity(QStringLiteral("Exported risk '") + risk.FullName() + QStringLiteral("' to file '") +
                         path + u'\'');
    return {};
}

} // namespace qrv
