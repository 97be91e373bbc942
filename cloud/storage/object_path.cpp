/*
 * Checks characters first, then segments, and refuses at the first violation.
 */
#include "cloud/storage/object_path.h"

#include <QStringList>

bool isSafeObjectPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
    }
    // A leading, trailing or doubled slash shows up as an empty segment: "/a" splits into "" and
    // "a".
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral(".."))
            return false;
    }
    return true;
}
