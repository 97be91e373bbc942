/*
 * Reads numbers from typed text and returns none for what it cannot take. The strict readers first
 * pass the text through normalised, which removes grouping blanks, and then check every character
 * before Qt converts it. readDigits is lenient instead: it picks out the digits and ignores the
 * rest.
 */
#include "app/utils/number_readers.h"

#include <cmath>

namespace {

bool isGroupBlank(QChar c)
{
    return c == QChar(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

// The text without blanks between digits and with a leading minus sign U+2212 as "-"; none when
// a blank stands anywhere but between two digits.
std::optional<QString> normalised(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size());
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (isGroupBlank(c)) {
            // "1 234" passes, while "1  234" and "- 5" are refused because a blank there lacks a
            // digit on one side. Neighbours are looked up in the trimmed text, not in the output.
            const bool between = i > 0 && i + 1 < trimmed.size() && trimmed.at(i - 1).isDigit() &&
                                 trimmed.at(i + 1).isDigit();
            if (!between)
                return std::nullopt;
            continue;
        }
        // Only a leading U+2212 is converted; elsewhere it stays and the callers' character checks
        // refuse it.
        out.append(i == 0 && c == QChar(0x2212) ? QChar('-') : c);
    }
    return out;
}

// Sign, then digits only (at least one).
bool isWholeText(const QString& text)
{
    int start = (text.startsWith('-') || text.startsWith('+')) ? 1 : 0;
    // Refuses empty text as well as a lone sign.
    if (start == text.size())
        return false;
    for (int i = start; i < text.size(); ++i)
        if (text.at(i) < QChar('0') || text.at(i) > QChar('9'))
            return false;
    return true;
}

}  // namespace

std::optional<double> readReal(const QString& text)
{
    const auto plain = normalised(text);
    if (!plain)
        return std::nullopt;
    QString value = *plain;
    value.replace(QChar(','), QChar('.'));
    // Sign, digits, at most one point and at least one digit: no exponents, no "inf" or "nan".
    int digits = 0;
    int points = 0;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c >= QChar('0') && c <= QChar('9'))
            ++digits;
        else if (c == QChar('.'))
            ++points;
        else if (!(i == 0 && (c == QChar('-') || c == QChar('+'))))
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<qint64> readWhole(const QString& text)
{
    const auto plain = normalised(text);
    if (!plain || !isWholeText(*plain))
        return std::nullopt;
    bool ok = false;
    // The form is already checked, so a failure here means the number lies outside the 64-bit
    // range.
    const qint64 number = plain->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<qint64> readGrouped(const QString& text)
{
    const auto number = readWhole(text);
    if (!number || *number < 0)
        return std::nullopt;
    return number;
}

QString digitsOnly(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QChar('0') && c <= QChar('9'))
            digits.append(c);
    return digits;
}

std::optional<qint64> readDigits(const QString& text)
{
    // Signs and separators vanish: "-5" reads as 5 and "1,5" as 15. Use readWhole where the sign
    // matters.
    const QString digits = digitsOnly(text);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}
