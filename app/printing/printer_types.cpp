/*
 * Reads dotted IPv4 text strictly and holds the printing error's text.
 */
#include "app/printing/printer_types.h"

#include <QStringList>

std::optional<quint32> dottedDecimalIpv4(const QString& text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        const int value = part.toInt();
        if (value > 255)
            return std::nullopt;
        address = (address << 8) | quint32(value);
    }
    return address;
}

// The UTF-8 copy is a member so that the pointer from what() stays valid; it is declared after
// _message, which must be filled first.
PrinterException::PrinterException(QString message)
    : _message(std::move(message)), _utf8(_message.toUtf8())
{
}
