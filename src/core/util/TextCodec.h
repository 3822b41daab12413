#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qrv {

// Profiles and reports are read as UTF-8 when their bytes are valid UTF-8 (a byte-order mark is
// skipped), otherwise as Windows-1252. They are written as Windows-1252 when every character
// fits, else as UTF-8 with a byte-order mark, so no character is ever lost.
enum class TextEncoding { Utf8, Windows1252 };

struct DetectedEncoding {
    TextEncoding encoding = TextEncoding::Utf8;
    qsizetype bomLength = 0;
};

// The Windows-1252 byte of a character, or -1 when it has none.
int UnicodeToWindows1252(char16_t c);
bool IsValidUtf8(const char* data, qsizetype size);
// IsValidUtf8 of bytes that arrive in pieces, which may split a character: the same answer as
// for all of them at once.
class Utf8Check {
public:
    void Add(QByteArrayView bytes);
    bool Valid() const { return valid_ && pendingSize_ == 0; }

private:
    bool valid_ = true;
    char pending_[4] = {}; // the start of a character the last piece cut off
    int pendingSize_ = 0;
};
DetectedEncoding DetectEncoding(QByteArrayView bytes);
QString DecodeBytes(const char* data, qsizetype size, TextEncoding encoding);
QString DecodeText(const QByteArray& bytes);
QByteArray EncodeText(const QString& text);
// A piece of a text written in pieces: appends it as Windows-1252 and notes whether any byte is
// above 0x7F; false (nothing appended) when a character has no Windows-1252 form.
bool AppendAsWindows1252(QByteArray& out, QStringView text, bool& anyHigh);

} // namespace qrv
