/*
 * Decides whether bytes are UTF-8, with an optional byte order mark, or Windows-1252, and decodes
 * them that way. Text is encoded as Windows-1252 unless a unit has no byte there or the bytes
 * would also read as valid UTF-8; then UTF-8 with a mark is written. Utf8Check checks a stream
 * arriving in pieces, keeping a character cut off at a piece's end in pending_ until the next
 * piece completes it.
 */
#include "TextCodec.h"

#include <algorithm>

#include <array>
#include <cstring>

namespace qrv {

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; the five unassigned bytes map to the C1
// control of the same number, as Windows does, so every byte round-trips.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Windows1252ToUnicode(unsigned char byte)
{
    // Only 0x80..0x9F differ from Latin-1; every other byte is its own code point.
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

} // namespace

int UnicodeToWindows1252(char16_t c)
{
    // ASCII and 0xA0..0xFF map to themselves; other units are looked up among the 32 entries, so
    // U+20AC gives 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[size_t(i)] == c)
            return 0x80 + i;
    }
    // No Windows-1252 byte exists for this unit; each half of a surrogate pair ends here too.
    return -1;
}

bool IsValidUtf8(const char* data, qsizetype size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        // Fast path over plain ASCII, eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t chunk;
            std::memcpy(&chunk, s + i, 8);
            if (chunk & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        std::uint32_t cp;
        // C0, C1 and F5..FF fall through to the rejection: C0 and C1 would only start overlong
        // two-byte forms.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the data.
        if (i + extra >= size)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, code points past U+10FFFF and surrogates;
        // E0 80 80 gives 0, below 0x800.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

namespace {

// The length of the character a byte starts (1 for any byte that starts none: the check of the
// whole sequence rejects those).
int SequenceLength(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

void Utf8Check::Add(QByteArrayView bytes)
{
    if (!valid_)
        return;
    if (pendingSize_ > 0) {
        // The lead byte in pending_ gives the character's full length, and only the bytes still
        // missing are taken from this piece.
        const int length = SequenceLength(static_cast<unsigned char>(pending_[0]));
        const int taken = int(std::min<qsizetype>(length - pendingSize_, bytes.size()));
        std::memcpy(pending_ + pendingSize_, bytes.data(), size_t(taken));
        pendingSize_ += taken;
        bytes = bytes.sliced(taken);
        if (pendingSize_ < length)
            return;
        valid_ = IsValidUtf8(pending_, length);
        pendingSize_ = 0;
        if (!valid_)
            return;
    }
    // A character cut off at the end waits for the next piece.
    qsizetype keep = 0;
    // Looks back over at most three bytes, past continuation bytes, to the last lead byte, and
    // keeps the tail when that character needs more bytes than remain; a piece ending E2 82 gives
    // back 2 with a length of 3, so it keeps 2.
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        if (c >= 0xC0 && SequenceLength(c) > back)
            keep = back;
        break;
    }
    valid_ = IsValidUtf8(bytes.data(), bytes.size() - keep);
    std::memcpy(pending_, bytes.data() + bytes.size() - keep, size_t(keep));
    pendingSize_ = int(keep);
}

DetectedEncoding DetectEncoding(QByteArrayView bytes)
{
    DetectedEncoding result;
    if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        result.bomLength = 3;
    // A mark only counts before valid UTF-8; otherwise every byte, the mark included, is read as
    // Windows-1252.
    const bool utf8 = IsValidUtf8(bytes.constData() + result.bomLength, bytes.size() - result.bomLength);
    if (!utf8) {
        result.encoding = TextEncoding::Windows1252;
        result.bomLength = 0;
    }
    return result;
}

QString DecodeBytes(const char* data, qsizetype size, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return QString::fromUtf8(data, size);
    // Each byte becomes one UTF-16 unit, so the text is as long as the input.
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = Windows1252ToUnicode(static_cast<unsigned char>(data[i]));
    return text;
}

QString DecodeText(const QByteArray& bytes)
{
    const DetectedEncoding detected = DetectEncoding(bytes);
    return DecodeBytes(bytes.constData() + detected.bomLength, bytes.size() - detected.bomLength,
                       detected.encoding);
}

QByteArray EncodeText(const QString& text)
{
    // One byte per unit is tried first; the first unit without a Windows-1252 byte switches the
    // whole text to UTF-8.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    bool anyHigh = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = UnicodeToWindows1252(in[i]);
        if (b < 0)
            return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
        out[i] = char(b);
        anyHigh = anyHigh || b >= 0x80;
    }
    // Bytes that also read as UTF-8 (such as "\xC3\xA9") would come back as other characters.
    if (anyHigh && IsValidUtf8(bytes.constData(), bytes.size()))
        return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
    return bytes;
}

bool AppendAsWindows1252(QByteArray& out, QStringView text, bool& anyHigh)
{
    const qsizetype start = out.size();
    const qsizetype size = text.size();
    // Room for one byte per unit is made up front; on failure out is cut back to its old size.
    out.resize(start + size);
    char* bytes = out.data() + start;
    const char16_t* in = reinterpret_cast<const char16_t*>(text.data());
    qsizetype i = 0;
    // Most of a report is plain ASCII: blocks of it are copied in one go.
    constexpr qsizetype kBlock = 16;
    while (i < size) {
        if (i + kBlock <= size) {
            char16_t all = 0;
            for (qsizetype k = 0; k < kBlock; ++k)
                all |= in[i + k];
            // The OR of the block stays below 0x80 only when every unit in it is ASCII.
            if (all < 0x80) {
                for (qsizetype k = 0; k < kBlock; ++k)
                    bytes[i + k] = char(in[i + k]);
                i += kBlock;
                continue;
            }
        }
        // A block holding a non-ASCII unit, or the short tail, is converted unit by unit; anyHigh
        // is only ever set, never cleared.
        const qsizetype end = std::min(size, i + kBlock);
        for (; i < end; ++i) {
            const int b = in[i] < 0x80 ? int(in[i]) : UnicodeToWindows1252(in[i]);
            if (b < 0) {
                out.truncate(start);
                return false;
            }
            bytes[i] = char(b);
            anyHigh = anyHigh || b >= 0x80;
        }
    }
    return true;
}

} // namespace qrv
