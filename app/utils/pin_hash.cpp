/*
 * Derives a repeatable hex digest from a salt and a PIN, and makes the random salts; no state is
 * kept between calls.
 */
#include "app/utils/pin_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

QString hashPin(const QString& salt, const QString& pin)
{
    // The salt enters as its hex text, not decoded into bytes.
    QByteArray digest = QCryptographicHash::hash((salt + u':' + pin).toUtf8(), QCryptographicHash::Sha256);
    // With the hash above this makes 1000 rounds; another count would change the resulting hashes.
    for (int round = 0; round < 999; ++round)
        digest = QCryptographicHash::hash(digest, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

QString newPinSalt()
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}
