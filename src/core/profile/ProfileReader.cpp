#include "ProfileReader.h"

#include "LineScanner.h"
#include "model/Employee.h"
#include "model/Profile.h"
#include "util/Files.h"
#include "util/NumberText.h"
#include "util/TextRoutines.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace qrv {

namespace {

const QString kStartupDirectoryMarker = QStringLiteral("[QRV_STARUP_DIRECTORY]");
constexpr QByteArrayView kEmptyPiece = "@@@@";

qsizetype SkipBlanks(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i;
}

QString Decode(QByteArrayView bytes, TextEncoding encoding)
{
    return DecodeBytes(bytes.data(), bytes.size(), encoding);
}

QString DecodeNoting(QByteArrayView bytes, const ReaderContext& context)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            context.DecodedHighBytes = true;
            break;
        }
    }
    return Decode(bytes, context.Encoding);
}

} // namespace

// Values that many risks repeat (a manager's name, a due date, "Invoiced") are decoded once and
// shared by every risk that holds them, which saves memory and time on large profiles. A small
// table indexed by a hash of the bytes keeps the recent values.
class ValuePool {
public:
    explicit ValuePool(TextEncoding encoding) : encoding_(encoding), entries_(kEntries) {}

    static constexpr qsizetype kMaximumShared = 40;

    QString Get(QByteArrayView bytes)
    {
        // Eight bytes at a time: a value is hashed at nearly every line of a file.
        std::uint64_t hash = std::uint64_t(bytes.size());
        const char* data = bytes.data();
        qsizetype i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
            hash ^= hash >> 29;
        }
        if (i < bytes.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + i, size_t(bytes.size() - i));
            hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
        }
        Entry& entry = entries_[size_t(hash >> 40) & (kEntries - 1)];
        if (entry.size == bytes.size() && std::memcmp(entry.key, bytes.data(), size_t(bytes.size())) == 0) {
            if (entry.value.isNull())
                entry.value = Decode(bytes, encoding_); // met a second time: worth sharing
            return entry.value;
        }
        // Met here for the first time. Most such values are a risk's own (met once): they are not
        // kept, as dropping a kept value later touches memory long gone cold, at every risk of a
        // large profile.
        std::memcpy(entry.key, bytes.data(), size_t(bytes.size()));
        entry.size = bytes.size();
        if (!entry.value.isNull())
            entry.value = QString();
        return Decode(bytes, encoding_);
    }

private:
    static constexpr size_t kEntries = 1024;
    // The key is a copy: the file's bytes may be released while the table is in use.
    struct Entry {
        char key[kMaximumShared];
        qsizetype size = -1;
        QString value;
    };
    TextEncoding encoding_;
    std::vector<Entry> entries_;
};

namespace {

QString UnexpectedEndMessage()
{
    return QStringLiteral("The risk profile could not be opened due to an unexpected end of file");
}

QString PooledValue(QByteArrayView bytes, TextEncoding encoding, ValuePool* pool)
{
    if (pool && bytes.size() <= ValuePool::kMaximumShared)
        return pool->Get(bytes);
    return Decode(bytes, encoding);
}

enum class RiskKey {
    Unknown,
    Nature,
    Weight,
    Is100PerCentRisk,
    TolerableRisk,
    ReferenceURL,
    ReferenceFile,
    RiskManagementNotes,
    BudgetValue,
    BudgetText,
    ActualValue,
    ActualText,
    DueDate,
    Manager1,
    Manager2
};

bool KeyIs(QByteArrayView key, std::string_view name)
{
    return key.size() == qsizetype(name.size()) && std::memcmp(key.data(), name.data(), name.size()) == 0;
}

// Called for every line of a file: the length and the first letter narrow the choice to one or
// two candidates before any comparison.
RiskKey ClassifyRiskKey(QByteArrayView key)
{
    if (key.isEmpty())
        return RiskKey::Unknown;
    switch (key.size()) {
    case 6:
        if (KeyIs(key, "Nature"))
            return RiskKey::Nature;
        if (KeyIs(key, "Weight"))
            return RiskKey::Weight;
        break;
    case 7:
        if (KeyIs(key, "DueDate"))
            return RiskKey::DueDate;
        break;
    case 8:
        if (KeyIs(key, "Manager1"))
            return RiskKey::Manager1;
        if (KeyIs(key, "Manager2"))
            return RiskKey::Manager2;
        break;
    case 10:
        if (KeyIs(key, "BudgetText"))
            return RiskKey::BudgetText;
        if (KeyIs(key, "ActualText"))
            return RiskKey::ActualText;
        break;
    case 11:
        if (KeyIs(key, "BudgetValue"))
            return RiskKey::BudgetValue;
        if (KeyIs(key, "ActualValue"))
            return RiskKey::ActualValue;
        break;
    case 12:
        if (KeyIs(key, "ReferenceURL"))
            return RiskKey::ReferenceURL;
        break;
    case 13:
        if (KeyIs(key, "TolerableRisk"))
            return RiskKey::TolerableRisk;
        if (KeyIs(key, "ReferenceFile"))
            return RiskKey::ReferenceFile;
        break;
    case 16:
        if (KeyIs(key, "Is100PerCentRisk"))
            return RiskKey::Is100PerCentRisk;
        break;
    case 19:
        if (KeyIs(key, "RiskManagementNotes"))
            return RiskKey::RiskManagementNotes;
        break;
    default:
        break;
    }
    return RiskKey::Unknown;
}

// Throttles progress reports to the steps of the two bars.
class Progress {
public:
    explicit Progress(const ProgressCallback* callback) : callback_(callback && *callback ? callback : nullptr) {}
    bool Active() const { return callback_ != nullptr; }
    void Update(int bar, qint64 position, qint64 total) const
    {
        if (!callback_)
            return;
        const qint64 step = bar == 0 ? 200 : 10;
        if (position % step == 0 || position == total)
            (*callback_)(bar, position, total);
    }

private:
    const ProgressCallback* callback_;
};

// The non-ignorable lines of a file with the progress of the line bar.
class LineReader {
public:
    LineReader(QByteArrayView bytes, const Progress& progress, qint64 total, bool releaseRead, LargePageHeap* heap)
        : scanner_(bytes), progress_(progress), total_(total), released_(releaseRead ? bytes.data() : nullptr),
          heap_(heap), polled_(bytes.data())
    {
    }

    bool Next(ScannedLine& line)
    {
        if (!scanner_.Next(line)) {
            Report(scanner_.LinesSeen());
            return false;
        }
        number_ = line.Number;
        Report(number_);
        // The lines before this one are never looked at again: their memory goes back to the
        // system in steps of a few megabytes, so a large file and its tree are never both held.
        constexpr qsizetype kReleaseStep = qsizetype(4) << 20;
        if (released_ && line.Line.data() - released_ >= kReleaseStep) {
            ReleaseBufferPages(released_, line.Line.data());
            released_ = line.Line.data();
        }
        // The tree grows with the lines read: its new heap gets large pages before most of it is used.
        constexpr qsizetype kPollStep = qsizetype(1) << 20;
        if (heap_ && line.Line.data() - polled_ >= kPollStep) {
            heap_->Poll();
            polled_ = line.Line.data();
        }
        return true;
    }
    qint64 LineNumber() const { return number_; }

private:
    // Ignorable lines are skipped unseen, so a step of the bar may be passed over rather than hit.
    void Report(qint64 number)
    {
        if (!progress_.Active())
            return;
        constexpr qint64 kStep = 200;
        if (number / kStep > reported_ / kStep)
            progress_.Update(0, number / kStep * kStep, total_);
        if (number == total_ && reported_ != total_)
            progress_.Update(0, total_, total_);
        reported_ = number;
    }

    LineScanner scanner_;
    const Progress& progress_;
    qint64 total_;
    qint64 number_ = 0;
    qint64 reported_ = 0;
    const char* released_; // none: the bytes are kept
    LargePageHeap* heap_;
    const char* polled_;
};

QString ReadEmployeeDefinitions(LineReader& reader, Profile& profile, const ReaderContext& context)
{
    Employee scratch;
    Employee* current = nullptr;
    ScannedLine scanned;
    while (reader.Next(scanned)) {
        const QByteArrayView line = scanned.Line;
        if (!current) {
            if (FirstNonBlankIs(line, '}'))
                return {};
            const QByteArrayView name = MatchPropertyValue(line, "Employee");
            if (!name.isEmpty()) {
                if (context.IsImport || context.NamesAndValuesOnly) {
                    // Imports leave the staff file alone: the employee is read into a scratch record.
                    scratch = Employee();
                    current = &scratch;
                } else {
                    current = &profile.CreateEmployee(Decode(name, context.Encoding));
                }
            }
        } else if (FirstNonBlankIs(line, '}')) {
            current = nullptr;
        } else if (!context.IsImport && !context.NamesAndValuesOnly) {
            ApplyEmployeeProperty(line, *current, context.Encoding);
        }
    }
    return UnexpectedEndMessage();
}

QString OverflowMessage(qint64 lineNumber, QByteArrayView key, QByteArrayView value, const QString& limit,
                        TextEncoding encoding)
{
    QString message = QStringLiteral("Overflow");
    if (lineNumber > 0)
        message += QStringLiteral(" in line %1").arg(lineNumber);
    return message + QStringLiteral(": the %1 '%2' %3")
                         .arg(QString::fromLatin1(key), Decode(value.first(std::min<qsizetype>(64, value.size())), encoding), limit);
}

bool ReadInt16(QByteArrayView key, QByteArrayView value, qint64 lineNumber, TextEncoding encoding,
               std::int16_t& result, QString* error)
{
    const std::optional<std::int16_t> number = ToInt16(LeadingNumber(value.data(), value.size()));
    if (!number) {
        if (error)
            *error = OverflowMessage(lineNumber, key, value,
                                     QStringLiteral("is not a whole number from -32768 to 32767"), encoding);
        return false;
    }
    result = *number;
    return true;
}

bool ReadDouble(QByteArrayView key, QByteArrayView value, qint64 lineNumber, TextEncoding encoding,
                double& result, QString* error)
{
    const double number = LeadingNumber(value.data(), value.size());
    if (!std::isfinite(number)) {
        if (error)
            *error = OverflowMessage(lineNumber, key, value, QStringLiteral("is too large"), encoding);
        return false;
    }
    result = number;
    return true;
}

// Appends in place: a text of many lines is read in time proportional to its length. A short
// text gets just the room it needs, as most texts are one or two lines that are never appended to.
void AppendTextPiece(QString& text, QByteArrayView piece, TextEncoding encoding, ValuePool* pool = nullptr)
{
    constexpr qsizetype kExactUpTo = 256;
    const bool empty = piece == kEmptyPiece;
    if (text.isEmpty()) {
        if (!empty)
            text = PooledValue(piece, encoding, pool);
        return;
    }
    const qsizetype needed = text.size() + NewLine.size() + (empty ? 0 : piece.size());
    if (needed <= kExactUpTo && text.capacity() < needed)
        text.reserve(needed);
    text += NewLine;
    if (!empty)
        text += Decode(piece, encoding);
}

} // namespace

bool ApplySplitRiskProperty(const PropertyLine& property, Risk& risk, const ReaderContext& context,
                            qint64 lineNumber, QString* error);

PropertyLine SplitPropertyLine(QByteArrayView line)
{
    PropertyLine result;
    const qsizetype start = SkipBlanks(line);
    const qsizetype equals = line.indexOf('=', start);
    if (equals < 0)
        return result;
    result.Key = line.sliced(start, equals - start);
    result.Value = line.sliced(equals + 1);
    return result;
}

QByteArrayView MatchPropertyValue(QByteArrayView line, QByteArrayView key)
{
    const QByteArrayView rest = line.sliced(SkipBlanks(line));
    if (rest.size() > key.size() && rest.first(key.size()).compare(key, Qt::CaseInsensitive) == 0 &&
        rest[key.size()] == '=')
        return rest.sliced(key.size() + 1);
    return {};
}

bool FirstNonBlankIs(QByteArrayView line, char character)
{
    const qsizetype i = SkipBlanks(line);
    return i < line.size() && line[i] == character;
}

bool ApplySplitRiskProperty(const PropertyLine& property, Risk& risk, const ReaderContext& context,
                            qint64 lineNumber, QString* error)
{
    const QByteArrayView value = property.Value;
    if (value.isEmpty())
        return false;
    const TextEncoding encoding = context.Encoding;
    const RiskKey key = ClassifyRiskKey(property.Key);
    if (context.NamesAndValuesOnly && key != RiskKey::Weight && key != RiskKey::Is100PerCentRisk &&
        key != RiskKey::TolerableRisk && key != RiskKey::BudgetValue && key != RiskKey::ActualValue)
        return key != RiskKey::Unknown;
    switch (key) {
    case RiskKey::Nature:
        AppendTextPiece(risk.Nature(), value, encoding, context.Pool);
        break;
    case RiskKey::Weight: {
        std::int16_t weight = 0;
        if (ReadInt16(property.Key, value, lineNumber, encoding, weight, error))
            risk.SetWeight(weight);
        break;
    }
    case RiskKey::Is100PerCentRisk:
        risk.SetIs100PerCentRisk(value.size() == 4 && (value[0] | 0x20) == 't' && (value[1] | 0x20) == 'r' &&
                                (value[2] | 0x20) == 'u' && (value[3] | 0x20) == 'e');
        break;
    case RiskKey::TolerableRisk: {
        std::int16_t tolerable = 0;
        if (ReadInt16(property.Key, value, lineNumber, encoding, tolerable, error))
            risk.SetTolerableRisk(tolerable);
        break;
    }
    case RiskKey::ReferenceURL:
    case RiskKey::ReferenceFile:
        // Most risks hold one or two references: room for just those.
        if (risk.References().size() == risk.References().capacity() && risk.References().size() < 8)
            risk.References().reserve(risk.References().size() + 1);
        risk.References().append(MakeReference(key == RiskKey::ReferenceURL,
                                             Decode(value, encoding), context.AppPath));
        break;
    case RiskKey::RiskManagementNotes:
        AppendTextPiece(risk.RiskManagementNotes(), value, encoding, context.Pool);
        break;
    case RiskKey::BudgetValue:
        ReadDouble(property.Key, value, lineNumber, encoding, risk.BudgetValue, error);
        break;
    case RiskKey::BudgetText:
        AppendTextPiece(risk.BudgetText(), value, encoding, context.Pool);
        break;
    case RiskKey::ActualValue:
        ReadDouble(property.Key, value, lineNumber, encoding, risk.ActualValue, error);
        break;
    case RiskKey::ActualText:
        AppendTextPiece(risk.ActualText(), value, encoding, context.Pool);
        break;
    case RiskKey::DueDate:
        risk.SetDueDate(PooledValue(value, encoding, context.Pool));
        break;
    case RiskKey::Manager1:
    case RiskKey::Manager2:
        if (!context.IsImport)
            risk.SetManager(key == RiskKey::Manager1 ? 1 : 2, PooledValue(value, encoding, context.Pool));
        break;
    case RiskKey::Unknown:
        return false;
    }
    return true;
}

void ApplyEmployeeProperty(QByteArrayView line, Employee& employee, TextEncoding encoding)
{
    if (const QByteArrayView value = MatchPropertyValue(line, "Title"); !value.isEmpty())
        employee.Title = Decode(value, encoding);
    else if (const QByteArrayView value = MatchPropertyValue(line, "Telephone"); !value.isEmpty())
        employee.Telephone = Decode(value, encoding);
    else if (const QByteArrayView value = MatchPropertyValue(line, "Department"); !value.isEmpty())
        employee.Department = Decode(value, encoding);
    else if (const QByteArrayView value = MatchPropertyValue(line, "Notes"); !value.isEmpty())
        AppendTextPiece(employee.Notes, value, encoding);
}

Reference MakeReference(bool isURL, const QString& text, const QString& appPath)
{
    Reference reference;
    reference.IsURL = isURL;
    reference.Name = text;
    if (!isURL && text.startsWith(kStartupDirectoryMarker)) {
        QString rest = text.mid(kStartupDirectoryMarker.size());
        rest.replace(u'\\', u'/');
        reference.Name = appPath + rest;
    }
    return reference;
}

QString StoredReferenceName(const Reference& reference, const QString& startupDirectory)
{
    QString base = startupDirectory;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    if (reference.IsURL || base.isEmpty() || !reference.Name.startsWith(base))
        return reference.Name;
    QString rest = reference.Name.mid(base.size());
    // "/opt/quorvane2/x" is not below "/opt/quorvane"; a backslash in a Linux name would come
    // back as a "/".
    if ((!rest.isEmpty() && !rest.startsWith(u'/')) || rest.contains(u'\\'))
        return reference.Name;
    rest.replace(u'/', u'\\');
    return kStartupDirectoryMarker + rest;
}

qint64 CountFileLines(QByteArrayView bytes)
{
    LineSplitter splitter(bytes);
    QByteArrayView line;
    qint64 count = 0;
    while (splitter.Next(line))
        ++count;
    return count;
}

ParseResult ParseProfile(QByteArrayView bytes, Profile& profile, const ReaderContext& context,
                         const ProgressCallback& progressCallback)
{
    ParseResult result;
    ValuePool pool(context.Encoding);
    ReaderContext pooled = context;
    pooled.Pool = &pool;
    const Progress progress(&progressCallback);
    result.LineTotal = progress.Active() ? CountFileLines(bytes) : 0;
    LineReader reader(bytes, progress, result.LineTotal, context.ReleaseReadBytes, context.Heap);

    Risk top(QStringLiteral("IMPORT_ROOT"), QString());
    std::vector<Risk*> stack;
    Risk* current = &top;
    QString error; // set only when a line fails
    ScannedLine scanned;
    while (reader.Next(scanned)) {
        const QByteArrayView line = scanned.Line;
        const qsizetype start = scanned.Start;
        if (line[start] == '}') {
            // No key of the format starts with "}", so such a line always closes a block.
            if (stack.empty()) {
                result.Error = QStringLiteral("Error: Too many closing braces in file");
                return result;
            }
            if (stack.size() == 1) {
                stack.clear();
                break; // the first top-level block has ended; nothing after it is read
            }
            current = stack.back();
            stack.pop_back();
            continue;
        }
        const qsizetype equals = scanned.Equals;
        if (equals < 0)
            continue; // an opening brace or other text without "="
        PropertyLine property;
        property.Key = line.sliced(start, equals - start);
        property.Value = line.sliced(equals + 1);
        if (KeyIs(property.Key, "Risk") && !property.Value.isEmpty()) {
            // The new risk's level is the number of open blocks around it, itself included.
            if (qint64(context.LevelsAbove) + qint64(stack.size()) + 1 > MaximumNestingLevels) {
                result.Error = (context.IsImport && context.LevelsAbove > 0
                                    ? QStringLiteral("The imported risks would nest the risk profile more than %1 "
                                                     "levels deep (line %2)")
                                    : QStringLiteral("The risk profile is nested more than %1 levels deep (line %2)"))
                                   .arg(MaximumNestingLevels)
                                   .arg(reader.LineNumber());
                return result;
            }
            stack.push_back(current);
            current = &current->AddSubrisk(
                std::make_unique<Risk>(profile.MakeNewKey(), DecodeNoting(property.Value, context)));
            ++result.RiskTotal;
            continue;
        }
        if (KeyIs(property.Key, "EmployeeDefinitions")) {
            result.StaffBlockSeen = true;
            result.Error = ReadEmployeeDefinitions(reader, profile, context);
            if (!result.Error.isEmpty())
                return result;
            continue; // the line itself is no risk property
        }
        ApplySplitRiskProperty(property, *current, pooled, reader.LineNumber(), &error);
        if (!error.isEmpty()) {
            result.Error = error;
            return result;
        }
    }
    // A file cut off inside its risk blocks would load as if whole, and a save or merge would
    // then drop every risk it lost.
    if (!stack.empty()) {
        result.Error = UnexpectedEndMessage();
        return result;
    }
    if (top.HasSubrisks())
        result.ParsedRisk = top.TakeSubrisk(0);
    return result;
}

ParseResult ParseProfileText(const QString& text, Profile& profile, bool isImport, const QString& appPath)
{
    const QByteArray bytes = text.toUtf8();
    ReaderContext context;
    context.IsImport = isImport;
    context.AppPath = appPath;
    return ParseProfile(bytes, profile, context);
}

} // namespace qrv
