#pragma once

#include <QString>

namespace qrv {

// Passwords are not case-sensitive: the hash is taken of the password in capitals. The stored
// form is an Argon2id hash string; neither the password nor a reversible form is ever kept.
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& hash, const QString& password);

} // namespace qrv
