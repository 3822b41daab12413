#include "PasswordHash.h"

#include "util/TextRoutines.h"

#include <sodium.h>

namespace qrv {

namespace {
bool EnsureSodium()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString HashPassword(const QString& password)
{
    if (!EnsureSodium())
        return {};
    const QByteArray secret = password.toUpper().toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.constData(), quint64(secret.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(hash);
}

bool IsPasswordHash(const QString& text)
{
    return text.startsWith(QStringLiteral("$argon2id$")) && text.size() < crypto_pwhash_STRBYTES;
}

bool VerifyPassword(const QString& hash, const QString& password)
{
    if (!EnsureSodium() || hash.isEmpty())
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray secret = password.toUpper().toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), secret.constData(), quint64(secret.size())) == 0;
}

bool IsValidPassword(const QString& password)
{
    // Checked as typed: taking capitals first could turn a refused character into allowed ones.
    if (password.size() < MinimumPasswordLength || password.size() > MaximumPasswordLength)
        return false;
    for (qsizetype i = 0; i < password.size(); ++i) {
        if (!IsAlphanumeric(QStringView(password).mid(i, 1)))
            return false;
    }
    return true;
}

QString PasswordRulesText()
{
    return QStringLiteral("The password's length must be between %1 and %2 characters, and can only be composed of "
                          "letters or numbers")
        .arg(MinimumPasswordLength)
        .arg(MaximumPasswordLength);
}

} // namespace qrv
