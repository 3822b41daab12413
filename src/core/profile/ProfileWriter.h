#pragma once

#include "report/PropertyFlags.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qrv {

class ActivityLog;
class Clock;
class Profile;
class Risk;

// The text of a profile file for `risk` and its subtree. A full save (the whole profile) writes
// the staff file and the managers and every property; an exported branch writes the properties
// chosen in `flags`, and never staff or managers. Header line 5 names the profile's own file.
// File references under `startupDirectory` are written in the "[QRV_STARUP_DIRECTORY]" form they
// were read from, so a profile kept in git or on a shared drive reads the same for everyone.
QString MakeProfileText(const Profile& profile, const Risk& risk, bool fullSave, const PropertyFlags& flags,
                        const QDateTime& updatedAt, const QString& startupDirectory = {});

// The same text encoded as the file holds it (see EncodeText), written straight into bytes.
QByteArray MakeProfileBytes(const Profile& profile, const Risk& risk, bool fullSave, const PropertyFlags& flags,
                            const QDateTime& updatedAt, const QString& startupDirectory = {});

// Writes the file atomically (a failed write keeps the old file) and logs the export. Returns the
// empty text, or the complete message to show.
QString WriteProfileFile(const QString& path, const Profile& profile, const Risk& risk, bool fullSave,
                         const PropertyFlags& flags, const Clock& clock, ActivityLog* log,
                         const QString& startupDirectory = {});

// One multi-line text as repeated key=piece lines, an empty piece as "@@@@".
void WriteTextProperty(QString& out, QStringView indentation, QStringView key, QStringView text);

} // namespace qrv
