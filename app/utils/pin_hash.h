#pragma once

// Salted, iterated SHA-256 of a cashier PIN. Registers of one venue must agree bit for bit, so
// the construction is fixed: SHA-256 of the UTF-8 text "salt:pin", then 999 more rounds over the
// raw 32-byte digest, written as 64 lowercase hex characters.

#include <QString>

QString hashPin(const QString& salt, const QString& pin);

// 16 bytes from the system's secure random source as 32 lowercase hex characters.
QString newPinSalt();
