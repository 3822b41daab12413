#pragma once

#include "ProfileReader.h"
#include "model/Risk.h"

#include <QString>

namespace qrv {

class ActivityLog;
class Profile;
class Risk;

struct LoadEnvironment {
    QString AppPath;            // base of "[QRV_STARUP_DIRECTORY]" file references
    ActivityLog* Log = nullptr; // receives the removals of an import
    ProgressCallback Progress;  // optional
    bool NamesAndValuesOnly = false; // see ReaderContext
    // Import only: when set, receives the target's replaced subrisks (so an undo can put them
    // back) instead of their being destroyed.
    SubriskList* ReplacedSubrisks = nullptr;
};

// "Error N: Could not open file '<path>'." and the description on a line of its own: the message
// of a file that cannot be opened.
QString OpenFailure(int number, const QString& path, const QString& description);

// Reads a profile file into the open profile.
// Opening (importTarget none): the caller has started a fresh profile; a file holding something
// that is no profile (no risk block, no staff block, not blank) is refused; the top risk is named
// after the file and takes the properties of the file's top risk, the staff block fills the
// staff file, and the profile is left unmodified.
// Importing: the subrisks of `importTarget` are replaced by those of the file's top risk; staff,
// managers and the top risk's own properties in the file are ignored; the profile is modified.
// Returns the empty text, or the complete message to show; on failure the tree is unchanged.
QString LoadProfileFile(Profile& profile, const QString& path, Risk* importTarget, const LoadEnvironment& env);

// Opens a profile held in memory (a version of a file kept in git) as LoadProfileFile opens the
// file `path`, which names the top risk and appears in the messages.
QString LoadProfileBytes(Profile& profile, QByteArrayView bytes, const QString& path, const LoadEnvironment& env);

// Test hook: called once a profile file is open and its size known, before its bytes are read.
extern std::function<void(const QString&)> AfterProfileFileOpened;

// The message for a file in which the reader recognised nothing of a profile.
inline QString NoRiskProfileMessage(const QString& path)
{
    return QStringLiteral("Error: The file '") + path + QStringLiteral("' holds no risk profile");
}

// Larger files are refused rather than exhausting memory.
constexpr qint64 MaximumProfileFileSize = qint64(1) << 30;

} // namespace qrv
