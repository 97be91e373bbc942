/*
 * Performs a three-way merge on plain maps, starting from the newer version and laying this
 * register's differences from the base over it. Check fields are settled first, then lines are
 * paired by lineIdentity, combined by mergedLine and dropped when no quantity remains. No state is
 * kept between calls.
 */
#include "app/register/open_check_merge.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <cmath>

namespace {

const QString kLines = QStringLiteral("lines");
const QString kQty = QStringLiteral("qty");

// A line's identity across registers: its id, or for a line stored without one, what it sells.
QString lineIdentity(const QVariantMap& line)
{
    const QString id = line.value(QStringLiteral("lineId")).toString();
    if (!id.isEmpty())
        return id;
    return QStringLiteral("%1|%2|%3")
        .arg(line.value(QStringLiteral("productId")).toLongLong())
        .arg(line.value(QStringLiteral("modification")).toString(), line.value(QStringLiteral("comment")).toString());
}

QHash<QString, QVariantMap> linesById(const QVariantMap& check)
{
    QHash<QString, QVariantMap> lines;
    for (const QVariant& line : check.value(kLines).toList())
        lines.insert(lineIdentity(line.toMap()), line.toMap());
    return lines;
}

// A missing, unreadable or non-finite quantity counts as 0, so it cannot spoil the sum in
// mergedLine.
double quantity(const QVariantMap& line)
{
    const double qty = line.value(kQty).toDouble();
    return std::isfinite(qty) ? qty : 0;
}

// The newer line with this register's change of it on top.
QVariantMap mergedLine(const QVariantMap& base, const QVariantMap& local, QVariantMap remote)
{
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        if (it.key() == kQty || base.value(it.key()) == it.value())
            continue;
        remote.insert(it.key(), it.value());
    }
    // Both registers' changes count: with base 2, local 3 and remote 5 the result is 5 + 3 - 2 =
    // 6. Copying the local value would lose the other register's three.
    remote.insert(kQty, quantity(remote) + quantity(local) - quantity(base));
    return remote;
}

}  // namespace

QVariantMap mergeOpenCheck(const QVariantMap& base, const QVariantMap& local, const QVariantMap& remote)
{
    QVariantMap merged = remote;
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        if (it.key() == kLines || it.key() == QStringLiteral("number"))
            continue;
        if (base.value(it.key()) != it.value())
            merged.insert(it.key(), it.value());
    }

    const QHash<QString, QVariantMap> baseLines = linesById(base);
    const QHash<QString, QVariantMap> localLines = linesById(local);
    const QHash<QString, QVariantMap> remoteLines = linesById(remote);
    QVariantList lines;
    // Reductions on both sides can reach zero or below, as with base 3, local 1 and remote 1,
    // which gives -1; such a line is left out.
    const auto keep = [&](const QVariantMap& line) {
        if (quantity(line) > 0)
            lines.append(line);
    };
    for (const QVariant& entry : remote.value(kLines).toList()) {
        const QVariantMap line = entry.toMap();
        const QString id = lineIdentity(line);
        const bool inBase = baseLines.contains(id);
        const bool inLocal = localLines.contains(id);
        if (inBase && !inLocal)
            continue;  // removed here
        // With no base line, the newer line stands in for it, so the quantity becomes the local
        // one instead of the sum: remote 2 and local 3 give 2 + 3 - 2 = 3.
        if (inLocal)
            keep(mergedLine(inBase ? baseLines.value(id) : line, localLines.value(id), line));
        else
            keep(line);  // added there
    }
    for (const QVariant& entry : local.value(kLines).toList()) {
        const QVariantMap line = entry.toMap();
        const QString id = lineIdentity(line);
        // A line the base holds but the newer version lacks was removed by the other register, so
        // it stays out even if it was changed here.
        if (!remoteLines.contains(id) && !baseLines.contains(id))
            keep(line);  // added here
    }
    merged.insert(kLines, lines);
    return merged;
}
