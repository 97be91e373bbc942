#pragma once

// Code page 866 (DOS Cyrillic), the table receipt printers use for Russian text. Our own table,
// so the bytes never depend on which codecs a Qt build carries.

#include <QByteArray>
#include <QString>
#include <optional>

namespace escpos {

// The CP866 byte of a code point, or none when the page has no such character. Control
// characters have no byte here: printable text must never smuggle printer commands in.
std::optional<unsigned char> cp866Byte(char32_t codePoint);

// The whole text in CP866, or none when any character cannot be encoded.
std::optional<QByteArray> encodeCp866(const QString& text);

}  // namespace escpos
