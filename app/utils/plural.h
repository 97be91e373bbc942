#pragma once

#include <QString>

// The Russian plural form for a count: `one` for 1, 21, 101 (but not 11), `few` for 2–4, 22–24
// (but not 12–14), `many` for the rest: ruPlural(5, "позиция", "позиции", "позиций"). A negative
// count is judged by its non-negative remainders: −1 ends in 9 and takes `many`, −9 ends in 1.
QString ruPlural(qint64 count, const QString& one, const QString& few, const QString& many);
