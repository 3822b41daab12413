#pragma once

#include "model/Reference.h"
#include "util/TextCodec.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace qrv {

class Profile;
class Risk;
struct Employee;

// Progress of a load: bar 0 counts lines read (step 200), bar 1 tree entries built (step 10).
// Called only when a bar has moved by a step or reached its total.
using ProgressCallback = std::function<void(int bar, qint64 position, qint64 total)>;

struct ParseResult {
    QString Error;                    // empty on success; the caller puts "Error: " in front
    std::unique_ptr<Risk> ParsedRisk; // the file's first top-level risk block, or none
    qint64 LineTotal = 0;
    qint64 RiskTotal = 0;
    bool StaffBlockSeen = false;      // an "EmployeeDefinitions" line was read
};

// How the lines of one file are read.
struct ReaderContext {
    TextEncoding Encoding = TextEncoding::Utf8;
    bool IsImport = false;
    // Levels above the file's top risk in the tree it goes into (an import's target stands in
    // for the file's top risk, so the target's level - 1): the file may add no more than
    // MaximumNestingLevels in all.
    int LevelsAbove = 0;
    QString AppPath; // base of "[QRV_STARUP_DIRECTORY]" file references
    // Read only what the tree's names and values need: texts, dates, managers, references and
    // staff details are passed over. The file is checked exactly as in a full read, so such a
    // read fails exactly when a full one would (used to list large profiles fast).
    bool NamesAndValuesOnly = false;
    // The bytes are the reader's own, in a buffer the caller releases afterwards: the memory of
    // lines already read may be handed back to the system during the read (never to be read again).
    bool ReleaseReadBytes = false;
    // Told as the tree grows (see LargePageHeap); none for small files.
    class LargePageHeap* Heap = nullptr;
    // Set by the reader when a text it decoded held a byte above 127: only then can the
    // choice of encoding change the result.
    mutable bool DecodedHighBytes = false;
    // Set by ParseProfile for its run: repeated values (managers, due dates, short texts) are
    // decoded once and shared.
    class ValuePool* Pool = nullptr;
};

// Reads a profile file's bytes (after any byte-order mark) into a detached tree. When not
// importing, the staff block fills the profile's staff file; when importing, staff and manager
// lines are read and dropped. The file is read byte by byte so that large profiles load fast;
// only the texts that are kept are decoded.
ParseResult ParseProfile(QByteArrayView bytes, Profile& profile, const ReaderContext& context,
                         const ProgressCallback& progress = {});
// The same for a text held in memory.
ParseResult ParseProfileText(const QString& text, Profile& profile, bool isImport, const QString& appPath);

// Line helpers of the format. Keys are ASCII, so lines are examined as bytes.
struct PropertyLine {
    QByteArrayView Key;
    QByteArrayView Value;
};
// Key: after leading blanks up to the first "=" (not trimmed); value: the rest of the line.
PropertyLine SplitPropertyLine(QByteArrayView line);
// The value when the line's key equals `key` in any capitals, else an empty view.
QByteArrayView MatchPropertyValue(QByteArrayView line, QByteArrayView key);
bool FirstNonBlankIs(QByteArrayView line, char character);
void ApplyEmployeeProperty(QByteArrayView line, Employee& employee, TextEncoding encoding);

// A reference as stored in a file: a file reference starting with "[QRV_STARUP_DIRECTORY]" is
// placed in the program's folder.
Reference MakeReference(bool isURL, const QString& text, const QString& appPath);
// Its inverse for writing: a file reference below `startupDirectory` as the marker and the rest
// with backslashes; any other reference (or one that would not read back the same) as it is.
QString StoredReferenceName(const Reference& reference, const QString& startupDirectory);

qint64 CountFileLines(QByteArrayView bytes);

} // namespace qrv
