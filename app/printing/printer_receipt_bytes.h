#pragma once

// The ESC/POS bytes of a sale receipt or precheck, for 58 mm or 80 mm paper. The Cyrillic path
// goes through the command generator with code page 866; the plain path writes the commands
// itself with transliterated ASCII and is the fallback whenever the Cyrillic path fails.

#include "app/printing/printer_types.h"

#include <QByteArray>

// Never fails: any failure of the Cyrillic path gives the whole receipt by the plain path.
// `profileName` names the printer capability profile (only "default" exists).
QByteArray buildReceiptBytes(const ReceiptData& data, int paperMm,
                             const QString& profileName = QStringLiteral("default"));

// The Cyrillic path; throws escpos::GeneratorError when the profile or a text fails.
QByteArray buildReceiptViaGenerator(const ReceiptData& data, int paperMm, const QString& profileName);

// The plain path; works for any receipt data.
QByteArray buildRawReceipt(const ReceiptData& data, int paperMm);
