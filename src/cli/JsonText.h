#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

namespace qrv {

class Profile;
class Risk;

// The `show --json` document, written as text in one pass so that any depth of nesting and any
// size of profile can be written.
// The document in UTF-8, as the tool prints it.
QByteArray MakeProfileJson(const Profile& profile, const QString& absolutePath, QDate today);
// The same document handed to `sink` in pieces of about a megabyte.
void WriteProfileJson(const Profile& profile, const QString& absolutePath, QDate today,
                      const std::function<void(QByteArrayView)>& sink);
QString JsonString(QStringView text);

} // namespace qrv
