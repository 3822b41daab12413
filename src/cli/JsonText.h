#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace qrv {

class Profile;
class Risk;

// The `show --json` document, written as text in one pass so that any depth of nesting and any
// size of profile can be written.
QString MakeProfileJson(const Profile& profile, const QString& absolutePath, QDate today);
// The same document handed to `sink` in pieces of about a megabyte.
void WriteProfileJson(const Profile& profile, const QString& absolutePath, QDate today,
                      const std::function<void(const QString&)>& sink);
QString JsonString(QStringView text);

} // namespace qrv
