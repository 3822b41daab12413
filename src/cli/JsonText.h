#pragma once

#include <QDate>
#include <QString>

namespace qrv {

class Profile;
class Risk;

// The `show --json` document, written as text in one pass so that any depth of nesting and any
// size of profile can be written.
QString MakeProfileJson(const Profile& profile, const QString& absolutePath, QDate today);
QString JsonString(QStringView text);

} // namespace qrv
