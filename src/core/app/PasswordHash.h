#pragma once

#include <QString>

namespace qrv {

// Passwords are not case-sensitive: the hash is taken of the password in capitals. The stored
// form is an Argon2id hash string; neither the password nor a reversible form is ever kept.
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& hash, const QString& password);
// Overwrites a password's characters with zeros and leaves the text empty. A buffer shared with
// another text (a box's own copy) is only let go: that owner wipes it when it lets go last.
void WipeSecret(QString& text);
void WipeSecret(QByteArray& bytes);
// True when the text has the form of a stored hash.
bool IsPasswordHash(const QString& text);

// Passwords are 5 to 12 letters (A to Z, either case) or digits.
constexpr int MinimumPasswordLength = 5;
constexpr int MaximumPasswordLength = 12;
bool IsValidPassword(const QString& password);
// The message that states the rules above.
QString PasswordRulesText();

} // namespace qrv
