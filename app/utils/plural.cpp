/*
 * Picks a word form from the last decimal digits of the count's magnitude, so -21 reads like 21.
 */
#include "app/utils/plural.h"

QString ruPlural(qint64 count, const QString& one, const QString& few, const QString& many)
{
    // |count| without overflow for the smallest 64-bit value.
    const quint64 n = count < 0 ? quint64(-(count + 1)) + 1 : quint64(count);
    const quint64 lastTwo = n % 100;
    const quint64 last = n % 10;
    // Checked before the last digit: 112 ends in 2 but takes `many`.
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}
