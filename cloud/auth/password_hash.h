#pragma once

#include <QByteArray>
#include <QString>

// Passwords of local accounts, stored only as libsodium's crypto_pwhash_str (Argon2id with its
// salt and limits in the text). Both calls are slow on purpose; run them off the UI thread.
QByteArray hashPassword(const QString& password);  // empty when hashing failed (out of memory)
bool verifyPassword(const QByteArray& storedHash, const QString& password);
