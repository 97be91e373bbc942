/*
 * Turns an open check into a plain map for storage and builds or refreshes a check from such a
 * map. Writing goes through openCheckToMap, and openCheckContentText makes its comparison text
 * from that same map, so a field added there also takes part in change detection. Reading looks at
 * the stored kind of a value first and gives none rather than converting between text and numbers.
 * openCheckFromMap sets number, key and revision, then leaves the content to applyOpenCheckMap,
 * which also refreshes checks already in a list. Products and clients are looked up in the
 * AppState at the moment of reading.
 */
#include "app/register/open_check_codec.h"

#include "app/state/app_state.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QSet>
#include <QVariantList>
#include <cmath>
#include <limits>

namespace {

// No value becomes an invalid QVariant: the key stays in the map and the JSON text shows it as
// null.
QVariant nullable(const std::optional<qint64>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant nullable(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// A number of any stored kind as an integer, truncated; none for anything else.
std::optional<qint64> integerOf(const QVariant& value)
{
    // Text and booleans fall to the default branch, so a stored "5" gives none, not 5.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // A larger value does not fit qint64 and would come out negative, so it is refused.
        if (value.toULongLong() > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
        const double number = std::trunc(value.toDouble());
        // The upper test is >= because 2^63 is one past the largest qint64, a number that a double
        // cannot hold exactly. Casting NaN or a value outside this range is undefined in C++, so
        // the test must precede the cast.
        if (!std::isfinite(number) || number < -0x1p63 || number >= 0x1p63)
            return std::nullopt;
        return qint64(number);
    }
    default:
        return std::nullopt;
    }
}

// Unlike integerOf this keeps the fraction, so a quantity of 0.5 survives.
std::optional<double> realOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> textOf(const QVariant& value)
{
    // The kind is tested first because QVariant::toString would also turn a number into text.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool isNull(const QVariant& value)
{
    // A key absent from the map reads as an invalid QVariant, while an explicit null can arrive as
    // a nullptr value.
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

QVariantMap lineToMap(const CheckLine& line)
{
    return {{QStringLiteral("productId"), line.product.id},
            {QStringLiteral("name"), line.product.name},
            {QStringLiteral("price"), line.product.price},
            {QStringLiteral("cost"), line.product.cost},
            {QStringLiteral("qty"), line.qty},
            {QStringLiteral("modification"), nullable(line.modification)},
            {QStringLiteral("comment"), nullable(line.comment)},
            {QStringLiteral("lineId"), line.lineId}};
}

Product productFor(const QVariantMap& stored, const AppState& app)
{
    // A missing or unreadable id becomes -1 and goes through the same search as the others.
    const qint64 productId = integerOf(stored.value(QStringLiteral("productId"))).value_or(-1);
    for (const Product& product : app.products)
        if (product.id == productId)
            return product;
    // The product left the catalogue: the line keeps what the document says of it.
    Product standIn;
    standIn.id = productId;
    standIn.name = textOf(stored.value(QStringLiteral("name"))).value_or(QStringLiteral("—"));
    standIn.categoryId = 0;
    standIn.type = QStringLiteral("product");
    standIn.price = integerOf(stored.value(QStringLiteral("price"))).value_or(0);
    standIn.cost = integerOf(stored.value(QStringLiteral("cost"))).value_or(0);
    standIn.photo = QStringLiteral("🧾");
    return standIn;
}

}  // namespace

QString isoLocalText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

std::optional<QDateTime> parseIsoLocalText(const QString& text)
{
    // Qt reads text without a zone as local time; text with an offset is converted below. Empty
    // text is invalid and gives none, which applyOpenCheckMap relies on for missing fields.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

QVariantMap openCheckToMap(const CheckDoc& check)
{
    QVariantList lines;
    for (const CheckLine& line : check.lines)
        lines.append(lineToMap(line));
    // The attached client wins. Otherwise the bare id is written back, so a check whose client is
    // not in app.clients keeps the link when it is read and saved again.
    const std::optional<qint64> clientId = check.client ? std::optional<qint64>(check.client->id) : check.clientId;
    return {{QStringLiteral("number"), check.number},
            {QStringLiteral("orderType"), check.orderType},
            {QStringLiteral("hallId"), nullable(check.hallId)},
            {QStringLiteral("tableId"), nullable(check.tableId)},
            {QStringLiteral("guests"), check.guests},
            {QStringLiteral("openedAtIso"), isoLocalText(check.openedAt)},
            {QStringLiteral("seatedAtIso"), check.seatedAt ? QVariant(isoLocalText(*check.seatedAt)) : QVariant()},
            {QStringLiteral("clientId"), nullable(clientId)},
            {QStringLiteral("comment"), nullable(check.comment)},
            {QStringLiteral("lines"), lines}};
}

// The revision is not part of the text; if it were, raising it for a write would make the check
// look changed again.
QString openCheckContentText(const CheckDoc& check)
{
    // QJsonObject orders its keys, so equal content gives equal text.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(openCheckToMap(check))).toJson(QJsonDocument::Compact));
}

qint64 openCheckRev(const QVariantMap& map)
{
    return integerOf(map.value(QStringLiteral("rev"))).value_or(0);
}

CheckDoc openCheckFromMap(const QVariantMap& map, const AppState& app, const QString& docId)
{
    // The number is read here and not in applyOpenCheckMap, so refreshing a check cannot renumber
    // it.
    CheckDoc check(integerOf(map.value(QStringLiteral("number"))).value_or(1), app.now());
    check.key = docId;
    check.rev = openCheckRev(map);
    applyOpenCheckMap(check, map, app);
    return check;
}

void applyOpenCheckMap(CheckDoc& check, const QVariantMap& map, const AppState& app)
{
    check.orderType = textOf(map.value(QStringLiteral("orderType"))).value_or(kDineIn);
    check.hallId = integerOf(map.value(QStringLiteral("hallId")));
    check.tableId = integerOf(map.value(QStringLiteral("tableId")));
    check.guests = integerOf(map.value(QStringLiteral("guests"))).value_or(0);
    // An unreadable opening time leaves the present one in place, whereas an unreadable seating
    // time clears that field.
    if (auto opened = parseIsoLocalText(textOf(map.value(QStringLiteral("openedAtIso"))).value_or(QString())))
        check.openedAt = *opened;
    check.seatedAt = parseIsoLocalText(textOf(map.value(QStringLiteral("seatedAtIso"))).value_or(QString()));
    const std::optional<QString> comment = textOf(map.value(QStringLiteral("comment")));
    // Empty text is stored as none, so "no comment" has one form when contents are compared.
    check.comment = comment && !comment->isEmpty() ? comment : std::nullopt;

    // The id is kept even when the search below finds no client.
    check.clientId = integerOf(map.value(QStringLiteral("clientId")));
    check.client.reset();
    if (check.clientId)
        for (const Client& client : app.clients)
            if (client.id == *check.clientId) {
                check.client = client;
                break;
            }

    // The old lines are copied before the list is cleared, because the id matching below still
    // needs them.
    const QList<CheckLine> previous = check.lines;
    check.lines.clear();
    QSet<QString> usedIds;
    const QVariant storedLines = map.value(QStringLiteral("lines"));
    // By now the old lines are cleared, so a document without a list leaves the check with no
    // lines.
    if (storedLines.metaType().id() != QMetaType::QVariantList)
        return;
    for (const QVariant& element : storedLines.toList()) {
        if (element.metaType().id() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = element.toMap();
        const QVariant storedQty = entry.value(QStringLiteral("qty"));
        // A missing or null quantity counts as 1, but one of a wrong kind drops the line: null
        // gives 1.0, while the text "2" is skipped.
        const std::optional<double> qty = isNull(storedQty) ? std::optional<double>(1.0) : realOf(storedQty);
        if (!qty)
            continue;
        CheckLine line;
        line.product = productFor(entry, app);
        line.qty = *qty;
        line.comment = textOf(entry.value(QStringLiteral("comment")));
        line.modification = textOf(entry.value(QStringLiteral("modification")));

        std::optional<QString> lineId = textOf(entry.value(QStringLiteral("lineId")));
        if (!lineId || lineId->isEmpty() || usedIds.contains(*lineId)) {
            // A writer that keeps no line ids: the line at the same place, when it is the same
            // product and modification, is taken to be the same line.
            lineId.reset();
            // This counts the lines kept so far, so a skipped element does not shift the position
            // compared with the old list.
            const int index = int(check.lines.size());
            if (index < previous.size() && previous[index].product.id == line.product.id
                && previous[index].modification == line.modification && !usedIds.contains(previous[index].lineId))
                lineId = previous[index].lineId;
        }
        // Ids stay unique within the check. If two stored lines both say "a", the first keeps it
        // and the second takes the id of the matching old line or a new one.
        line.lineId = lineId.value_or(newLineId());
        usedIds.insert(line.lineId);
        check.lines.append(line);
    }
}
