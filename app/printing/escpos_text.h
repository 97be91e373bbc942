#pragma once

// Text helpers of receipt and report rendering: the CP866 sanitiser of the Cyrillic path, the
// ASCII transliteration of the plain path, quantity texts and line amounts, and the two-column
// line. Money texts come from app/utils/format (groupNum, sum).

#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace escpos {

// Command bytes from their values, e.g. cmd({27, '@'}) for ESC @.
QByteArray cmd(std::initializer_list<int> values);

// Keeps what code page 866 prints (ASCII 32..126, Ё, А..я, ё), maps quotes, dashes, "…" and "№"
// to ASCII look-alikes and drops everything else, control characters included.
QString cp866Safe(const QString& text);

// Russian letters to Latin, « » to '"', "№" to "N", no-break space to a space, the minus sign
// U+2212 to "-"; other printable ASCII passes, everything else is dropped. The result is one byte
// per character.
QString translit(const QString& text);

// Quantity: whole numbers without decimals ("2"), otherwise the shortest decimal text that reads
// back as the same number, with a comma ("0,5").
QString qtyText(double qty);

// price x qty, rounded to whole sum with halves away from zero; 0 when the product is not a
// finite number that fits in 64 bits.
qint64 lineAmount(qint64 price, double qty);

// Appends one line: transliterated left text, spaces up to `width` (at least one), transliterated
// right text, line feed.
void row2(QByteArray& out, const QString& left, const QString& right, int width);

}  // namespace escpos
