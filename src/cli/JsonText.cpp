/*
 * Writes the JSON of a profile as UTF-8 bytes: the file, the employees, and the risk tree nested
 * through each risk's Subrisks array. WriteProfileJson walks the rows of a RiskEvaluation in
 * display order and writes each risk with OpenRisk. Each Subrisks array stays open until a row at
 * the same or a lower depth closes it. JsonBytes holds the bytes of the current piece; once a row
 * takes it to kPieceSize, the piece goes to the sink and is cleared. MakeProfileJson just joins
 * the pieces. Plain ASCII strings take a byte-level fast path, and any other text goes through
 * JsonString.
 */
#include "JsonText.h"

#include "model/Profile.h"
#include "model/RiskEvaluation.h"
#include "util/NumberText.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace qrv {

QString JsonString(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += u"\\\""; break;
        case u'\\': out += u"\\\\"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        case u'\b': out += u"\\b"; break;
        case u'\f': out += u"\\f"; break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

namespace {

// 1 MiB: a piece is handed to the sink once it reaches this size.
constexpr qsizetype kPieceSize = qsizetype(1) << 20;

// Escapes plain ASCII text as the inside of a JSON string into `out`, which has room for six
// bytes a character. Returns the end, or nullptr at the first character above ASCII.
char* EscapeAscii(char* out, QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = in[i];
        if (c >= 0x80)
            return nullptr;
        // Printable ASCII other than quote and backslash is copied as one byte, DEL included.
        if (c >= 0x20 && c != u'"' && c != u'\\') {
            *out++ = char(c);
            continue;
        }
        *out++ = '\\';
        switch (c) {
        case u'"': *out++ = '"'; break;
        case u'\\': *out++ = '\\'; break;
        case u'\n': *out++ = 'n'; break;
        case u'\r': *out++ = 'r'; break;
        case u'\t': *out++ = 't'; break;
        case u'\b': *out++ = 'b'; break;
        case u'\f': *out++ = 'f'; break;
        default:
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = kHex[c >> 4];
            *out++ = kHex[c & 15];
        }
    }
    return out;
}

// The inside of a JSON string for any text: plain ASCII is escaped here, any other text takes
// the general routine, so every character comes out as JsonString and UTF-8 make it.
void AppendStringBody(QByteArray& out, QStringView text)
{
    // Room for the worst case is made first. If a non-ASCII character stops the fast path, the
    // size goes back to `start`, which drops the partial bytes. The general result then loses its
    // two quotes through sliced(1, size - 2).
    const qsizetype start = out.size();
    out.resize(start + text.size() * 6);
    if (char* end = EscapeAscii(out.data() + start, text)) {
        out.resize(end - out.constData());
        return;
    }
    out.resize(start);
    const QByteArray general = JsonString(text).toUtf8();
    out.append(QByteArrayView(general).sliced(1, general.size() - 2));
}

// The document as UTF-8, built straight into bytes: a large profile's JSON is several times the
// size of the profile, so no text of it is held as UTF-16.
class JsonBytes {
public:
    // The buffer starts with room for a whole piece plus 64 KiB, so a piece can pass kPieceSize by
    // that much before it must grow.
    JsonBytes() : bytes_(kPieceSize + 65536, Qt::Uninitialized) {}

    // Copies the bytes with no escaping, so it is only for JSON syntax and literals that need
    // none.
    void Ascii(std::string_view text)
    {
        std::memcpy(Room(qsizetype(text.size())), text.data(), text.size());
        used_ += qsizetype(text.size());
    }
    void Ascii(char c)
    {
        *Room(1) = c;
        ++used_;
    }
    void Bytes(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        std::memcpy(Room(bytes.size()), bytes.data(), size_t(bytes.size()));
        used_ += bytes.size();
    }

    // A JSON string with its quotes.
    void String(QStringView text)
    {
        // Room covers six bytes per character plus both quotes. On the ASCII path, used_ jumps
        // straight to the byte after the closing quote.
        char* out = Room(text.size() * 6 + 2);
        *out++ = '"';
        if (char* end = EscapeAscii(out, text)) {
            *end++ = '"';
            used_ = end - bytes_.constData();
            return;
        }
        // The opening quote written above was never counted in used_, so Bytes writes JsonString's
        // own quoted UTF-8 over it.
        Bytes(JsonString(text).toUtf8());
    }

    void Bool(bool value) { Ascii(value ? std::string_view("true") : std::string_view("false")); }
    void Whole(qint64 value)
    {
        // 24 bytes hold any qint64, which is at most 20 characters with its sign; used_ moves to
        // where to_chars stopped.
        char* out = Room(24);
        used_ = std::to_chars(out, out + 24, value).ptr - bytes_.constData();
    }
    void Number(double value)
    {
        // Reserves kNumberTextCapacity bytes and advances by the count FormatNumberText returns.
        char* out = Room(kNumberTextCapacity);
        used_ += FormatNumberText(value, out);
    }

    qsizetype Size() const { return used_; }
    QByteArrayView Data() const { return QByteArrayView(bytes_.constData(), used_); }
    void Clear() { used_ = 0; }

private:
    // The buffer grows to at least what is needed and at least double its size, so repeated writes
    // stay cheap. The returned pointer is only good until the next call, which may reallocate.
    char* Room(qsizetype size)
    {
        if (used_ + size > bytes_.size())
            bytes_.resize(std::max(used_ + size, bytes_.size() * 2));
        return bytes_.data() + used_;
    }

    // The array's size is the capacity; only the first used_ bytes are the document.
    QByteArray bytes_;
    qsizetype used_ = 0;
};

// `fullName` is the risk's FullName as the inside of a JSON string.
void OpenRisk(JsonBytes& out, const RiskEvaluation& evaluation, qsizetype row, const QByteArray& fullName,
              QDate today)
{
    // Writes every field of the row's risk and its evaluated values. It leaves "Subrisks":[ open,
    // which the caller closes with "]}".
    const Risk& risk = *evaluation.Rows()[size_t(row)].risk;
    out.Ascii("{\"Name\":");
    out.String(risk.Name());
    out.Ascii(",\"FullName\":\"");
    // fullName is already escaped, so it goes between the quotes raw.
    out.Bytes(fullName);
    out.Ascii("\",\"Nature\":");
    out.String(risk.Nature());
    out.Ascii(",\"Weight\":");
    out.Whole(risk.Weight());
    out.Ascii(",\"Is100PerCentRisk\":");
    out.Bool(risk.Is100PerCentRisk());
    out.Ascii(",\"TolerableRisk\":");
    out.Whole(risk.TolerableRisk());
    out.Ascii(",\"DueDate\":");
    out.String(risk.GetDueDate());
    out.Ascii(",\"RiskManagementNotes\":");
    out.String(risk.RiskManagementNotes());
    out.Ascii(",\"BudgetText\":");
    out.String(risk.BudgetText());
    out.Ascii(",\"BudgetValue\":");
    out.Number(risk.BudgetValue);
    out.Ascii(",\"ActualText\":");
    out.String(risk.ActualText());
    out.Ascii(",\"ActualValue\":");
    out.Number(risk.ActualValue);
    out.Ascii(",\"Manager1\":");
    out.String(risk.Manager(1));
    out.Ascii(",\"Manager2\":");
    out.String(risk.Manager(2));
    out.Ascii(",\"References\":[");
    bool first = true;
    for (const Reference& reference : risk.References()) {
        if (!first)
            out.Ascii(',');
        first = false;
        out.Ascii("{\"Name\":");
        out.String(reference.Name);
        out.Ascii(",\"IsURL\":");
        out.Bool(reference.IsURL);
        out.Ascii('}');
    }
    const RiskEvaluation::Row& values = evaluation.Rows()[size_t(row)];
    out.Ascii("],\"RiskValue\":");
    out.Whole(qint64(values.value));
    out.Ascii(",\"ContributoryRisk\":");
    out.Whole(qint64(evaluation.ContributoryRiskAt(row)));
    out.Ascii(",\"WeightPercentage\":");
    out.Whole(evaluation.WeightPercentageAt(row));
    out.Ascii(",\"Budget\":");
    out.Number(values.budget);
    out.Ascii(",\"Actual\":");
    out.Number(values.actual);
    out.Ascii(",\"AmountLeft\":");
    // AmountLeft is derived here: a budget of 500 and an actual of 120 give 380.
    out.Number(values.budget - values.actual);
    out.Ascii(",\"IsOverdue\":");
    out.Bool(evaluation.IsOverdueAt(row, today));
    out.Ascii(",\"Subrisks\":[");
}

} // namespace

void WriteProfileJson(const Profile& profile, const QString& absolutePath, QDate today,
                      const std::function<void(QByteArrayView)>& sink)
{
    const Risk& root = profile.RootRisk();
    const RiskEvaluation evaluation(root);
    JsonBytes out;
    out.Ascii("{\"file\":");
    out.String(absolutePath);
    out.Ascii(",\"employees\":[");
    bool first = true;
    for (const auto& employee : profile.EmployeeList()) {
        if (!first)
            out.Ascii(',');
        first = false;
        out.Ascii("{\"Name\":");
        out.String(employee->Name);
        out.Ascii(",\"Title\":");
        out.String(employee->Title);
        out.Ascii(",\"Telephone\":");
        out.String(employee->Telephone);
        out.Ascii(",\"Department\":");
        out.String(employee->Department);
        out.Ascii(",\"Notes\":");
        out.String(employee->Notes);
        out.Ascii('}');
    }
    out.Ascii("],\"root\":");

    // Rows come in display order; a row at the same or a lower depth closes the open ones. The
    // full names of the open rows are kept, so each row's is its parent's and its own name.
    std::vector<QByteArray> fullNames;
    // -1 means no risk object is open yet, so the first row closes nothing.
    int openDepth = -1;
    const auto& rows = evaluation.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        evaluation.PrefetchRisksAhead(i);
        const int depth = rows[i].depth;
        // Depths 0,1,2 then 1: the fourth row closes levels 2 and 1 with "]}]}", writes ',' and
        // opens its own object inside the top's Subrisks.
        if (depth <= openDepth) {
            for (int level = openDepth; level >= depth; --level)
                out.Ascii("]}");
            out.Ascii(',');
        }
        // Each row's full name is built from the entry one level up, which holds the full name of
        // the last row seen at the parent's depth.
        if (fullNames.size() <= size_t(depth))
            fullNames.resize(size_t(depth) + 1);
        QByteArray& fullName = fullNames[size_t(depth)];
        fullName.clear();
        if (depth > 0) {
            fullName += fullNames[size_t(depth) - 1];
            fullName += " \\\\ ";
        }
        AppendStringBody(fullName, rows[i].risk->Name());
        OpenRisk(out, evaluation, qsizetype(i), fullName, today);
        openDepth = depth;
        // Pieces are only flushed between rows, so a piece ends after a complete row's opening and
        // is about kPieceSize plus one row.
        if (out.Size() >= kPieceSize) {
            sink(out.Data());
            out.Clear();
        }
    }
    // After the last row, every level still open, down to the top, is closed, then the outer
    // object.
    for (int level = openDepth; level >= 0; --level)
        out.Ascii("]}");
    out.Ascii("}\n");
    sink(out.Data());
}

QByteArray MakeProfileJson(const Profile& profile, const QString& absolutePath, QDate today)
{
    QByteArray document;
    // Joins the pieces in the order they come, so the result is the document in one array.
    WriteProfileJson(profile, absolutePath, today, [&document](QByteArrayView piece) { document += piece; });
    return document;
}

} // namespace qrv
