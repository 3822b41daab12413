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

// The password in capitals as UTF-8, its intermediate copy wiped.
QByteArray SecretBytes(const QString& password)
{
    QString capitals = password.toUpper();
    QByteArray bytes = capitals.toUtf8();
    WipeSecret(capitals);
    return bytes;
}

} // namespace

void WipeSecret(QString& text)
{
    // A shared or static buffer is not ours to overwrite: only let go of it.
    if (!text.isDetached()) {
        text = QString();
        return;
    }
    // The whole allocation from the first character on: a shorter text can leave characters of a
    // longer one behind it. The zeroed buffer stays with the empty text.
    if (text.capacity() > 0)
        sodium_memzero(text.data(), size_t(text.capacity()) * sizeof(QChar));
    text.truncate(0);
}

void WipeSecret(QByteArray& bytes)
{
    if (!bytes.isDetached()) {
        bytes = QByteArray();
        return;
    }
    if (bytes.capacity() > 0)
        sodium_memzero(bytes.data(), size_t(bytes.capacity()));
    bytes.truncate(0);
}

QString HashPassword(const QString& password)
{
    if (!EnsureSodium())
        return {};
    QByteArray secret = SecretBytes(password);
    char hash[crypto_pwhash_STRBYTES];
    const int failed = crypto_pwhash_str(hash, secret.constData(), quint64(secret.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    WipeSecret(secret);
    if (failed != 0)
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
    QByteArray secret = SecretBytes(password);
    const bool verified = crypto_pwhash_str_verify(stored.constData(), secret.constData(), quint64(secret.size())) == 0;
    WipeSecret(secret);
    return verified;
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
