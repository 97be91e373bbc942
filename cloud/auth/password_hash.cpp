/*
 * Hashes and checks passwords as UTF-8 through libsodium, reporting each failure as an empty hash
 * or as no match.
 */
#include "cloud/auth/password_hash.h"

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // Initialized once, even when several background threads arrive here together.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

QByteArray hashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    // The text ends with a NUL inside the buffer, and the copy stops there.
    return QByteArray(hash);
}

bool verifyPassword(const QByteArray& storedHash, const QString& password)
{
    if (!sodiumReady() || storedHash.isEmpty())
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(storedHash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}
