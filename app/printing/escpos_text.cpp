/*
 * Prepares the content of receipt lines: command bytes, text reduced to printable characters,
 * quantities and amounts. There are two separate text paths: cp866Safe keeps Russian letters for a
 * CP866 printer, while translit turns them into plain ASCII, which row2 relies on to line up its
 * two columns. The functions share no state and can be called in any order.
 */
#include "app/printing/escpos_text.h"

#include <QList>
#include <charconv>
#include <cmath>

namespace escpos {

QByteArray cmd(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(values.size()));
    // The double cast keeps the low eight bits, so callers must split larger values into bytes
    // themselves.
    for (int v : values)
        out.append(static_cast<char>(static_cast<unsigned char>(v)));
    return out;
}

QString cp866Safe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Walking whole code points rather than UTF-16 units means that a character outside the basic
    // plane, such as an emoji, is seen once and dropped once.
    for (char32_t c : text.toUcs4()) {
        if ((c >= 32 && c <= 126) || c == 0x0401 || (c >= 0x0410 && c <= 0x044F) || c == 0x0451) {
            out.append(QString::fromUcs4(&c, 1));
            continue;
        }
        switch (c) {
        case 0x00A0:
            out.append(u' ');
            break;
        case 0x00A7:
        case 0x00AB:
        case 0x00BB:
        case 0x201C:
        case 0x201D:
        case 0x201E:
            out.append(u'"');
            break;
        case 0x2013:
        case 0x2014:
        case 0x2212:
            out.append(u'-');
            break;
        case 0x2018:
        case 0x2019:
            out.append(u'\'');
            break;
        case 0x2026:
            out.append(QStringLiteral("..."));
            break;
        case 0x2116:
            out.append(u'N');
            break;
        default:
            break;  // dropped
        }
    }
    return out;
}

namespace {

// Latin spelling of А..я (U+0410..U+044F), upper case first.
constexpr const char* kLatinUpper[32] = {
    "A", "B", "V", "G", "D", "E", "Zh", "Z", "I", "Y", "K", "L", "M", "N", "O", "P",
    "R", "S", "T", "U", "F", "Kh", "Ts", "Ch", "Sh", "Sch", "", "Y", "", "E", "Yu", "Ya"};
constexpr const char* kLatinLower[32] = {
    "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};

}  // namespace

QString translit(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    // Works on UTF-16 units: both halves of a surrogate pair match no branch and are dropped.
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x0410 && c <= 0x042F)
            out.append(QLatin1String(kLatinUpper[c - 0x0410]));
        else if (c >= 0x0430 && c <= 0x044F)
            out.append(QLatin1String(kLatinLower[c - 0x0430]));
        else if (c == 0x0401)
            out.append(u'E');
        else if (c == 0x0451)
            out.append(u'e');
        else if (c == 0x00AB || c == 0x00BB)
            out.append(u'"');
        else if (c == 0x2116)
            out.append(u'N');
        else if (c == 0x00A0)
            out.append(u' ');
        else if (c == 0x2212)
            out.append(u'-');  // the minus of formatted numbers: a negative amount stays negative
        else if (c >= 32 && c <= 126)
            out.append(ch);
    }
    return out;
}

QString qtyText(double qty)
{
    // Shortest round-trip text in fixed notation: 2.0 -> "2", 0.5 -> "0.5".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, qty, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    text.replace(u'.', u',');
    return text;
}

qint64 lineAmount(qint64 price, double qty)
{
    // A price of 3 and a quantity of 0.5 give 1.5, which rounds to 2. The range test comes first
    // because llround has no defined result for a value that does not fit.
    const double exact = static_cast<double>(price) * qty;
    // 2^63 is the first double outside the 64-bit range.
    if (!std::isfinite(exact) || std::fabs(exact) >= 9223372036854775808.0)
        return 0;
    return std::llround(exact);
}

void row2(QByteArray& out, const QString& left, const QString& right, int width)
{
    const QByteArray l = translit(left).toLatin1();
    const QByteArray r = translit(right).toLatin1();
    // With width 32, texts of 10 and 8 characters get 14 spaces. Texts of 30 and 5 give -3, so one
    // space is used and the line runs to 36; nothing is cut.
    const qsizetype pad = width - l.size() - r.size();
    out.append(l);
    out.append(QByteArray(pad >= 1 ? pad : 1, ' '));
    out.append(r);
    out.append('\n');
}

}  // namespace escpos
