#pragma once

// The records shared by receipt printing: the printing error, a printer found on the network,
// the printable receipt with its goods lines, and one row of a printed report.

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

// The one error of the printing layer. Its text is a finished sentence for the user, shown as is.
class PrinterException : public std::exception {
public:
    explicit PrinterException(QString message);

    const QString& message() const { return _message; }
    const char* what() const noexcept override { return _utf8.constData(); }

private:
    QString _message;
    QByteArray _utf8;
};

// The IPv4 address written as four dot-separated whole numbers 0..255, each read in decimal
// (so "192.168.1.010" is host 10, never octal 8 as C's inet_aton would read it); none for any
// other text. The address check and the connection both read addresses this way.
std::optional<quint32> dottedDecimalIpv4(const QString& text);

// A printer found on the network. The address is its identity: equality and hash use only `ip`.
struct PrinterDevice {
    QString ip;
    int port = 9100;
    QString name;
    QString source;  // "mdns" or "scan"

    friend bool operator==(const PrinterDevice& a, const PrinterDevice& b) { return a.ip == b.ip; }
};

inline size_t qHash(const PrinterDevice& device, size_t seed = 0) noexcept
{
    return qHash(device.ip, seed);
}

// One goods line of a printed receipt; the printed amount is price x qty, halves away from zero.
struct ReceiptLine {
    QString name;
    double qty = 1;
    qint64 price = 0;
};

// Everything printed on a sale receipt or a precheck. Amounts are whole sum.
struct ReceiptData {
    QString cafeName;
    std::optional<QString> address;
    QString number;
    QString cashier;
    QString dateText;
    QList<ReceiptLine> lines;
    qint64 subtotal = 0;
    std::optional<QString> discountLabel;
    qint64 discount = 0;
    std::optional<QString> serviceLabel;
    qint64 service = 0;
    std::optional<QString> rentLabel;
    qint64 rent = 0;
    qint64 total = 0;
    QString payment;
    QString footer;
};

// One row of a printed report: "-" as label draws a rule, an empty value makes a bold heading.
struct ReportRow {
    QString l;
    QString r;
};
