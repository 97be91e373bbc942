#include "app/utils/plural.h"

QString ruPlural(qint64 count, const QString& one, const QString& few, const QString& many)
{
    // The remainders are taken non-negative (−1 ends in 9 and 99), so a negative count reads
    // as the rule gives it, not as its magnitude.
    const auto remainder = [count](qint64 divisor) {
        const qint64 r = count % divisor;
        return r < 0 ? r + divisor : r;
    };
    const qint64 lastTwo = remainder(100);
    const qint64 last = remainder(10);
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}
