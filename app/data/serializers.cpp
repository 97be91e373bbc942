/*
 * Translates venue records to and from the field maps stored in the database. Writing is direct: a
 * record's fields go under fixed keys, and unset optionals become invalid QVariants. Reading runs
 * through a FieldReader, which checks the kind of each value, fills gaps with defaults and
 * remembers the first problem. finish() then returns either the complete record or that problem,
 * so a half-read record does not get out. Nested lists and the loyalty map use readers of their
 * own, whose errors are passed up to the enclosing document.
 */
#include "app/data/serializers.h"

#include "cloud/firestore/api/values.h"

#include <QMetaType>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {

// A key that is absent gives an invalid QVariant, a stored null one that holds nullptr. Both count
// as "no value", so readers need not tell them apart.
bool isNullValue(const QVariant& value)
{
    return !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
}

// The key stays in the map with an invalid value, which the reader takes as unset again. Since the
// key is present, a merge can also clear an older value.
QVariant optionalValue(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariant optionalValue(const std::optional<qint64>& number)
{
    return number ? QVariant(*number) : QVariant();
}

// Shift times: local time, no zone designator, milliseconds always.
QVariant isoLocal(const QDateTime& time)
{
    // Without this test an invalid time would be written as an empty text instead of no value.
    if (!time.isValid())
        return QVariant();
    // The quotes make the T a literal character. Five past nine in the morning and 45 ms on 5
    // March 2024 becomes "2024-03-05T09:05:00.045".
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// A text without a zone is taken as local time, which is what isoLocal() writes, so its texts read
// back unchanged. A text with a zone or offset is converted to local time.
std::optional<QDateTime> parseIsoLocal(const QString& text)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // A zone offset can move the local time out of the four-digit years that the writer can
    // put back; such a time counts as unparsable too.
    const QDateTime local = parsed.toLocalTime();
    // In a zone five hours ahead of UTC, "9999-12-31T23:00:00Z" falls into the year 10000 and is
    // turned down here.
    if (local.date().year() < 1 || local.date().year() > 9999)
        return std::nullopt;
    return local;
}

// Division truncates toward zero, so negative values need a correction: -1500 gives -1 with
// remainder -500 and becomes -2 ms, while 1500 gives 1 ms. Anything finer than a millisecond is
// lost.
QDateTime localFromMicros(qint64 micros)
{
    // Floor toward the earlier millisecond, also before 1970.
    const qint64 millis = micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
    return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()).toLocalTime();
}

// Reads the fields of one document. The first problem is kept; the caller checks failed()
// once at the end and then hands out no record.
class FieldReader {
public:
    FieldReader(const QVariantMap& map, const char* what) : _map(map), _what(what) {}

    // Rests on the message being non-empty, which holds because fail() always puts the document
    // and key names into it.
    bool failed() const { return !_error.isEmpty(); }
    QString error() const { return _error; }

    // The fallback also stands in after a refused value, but by then the reader has failed and
    // finish() drops the record, so it cannot pass for real data.
    qint64 integer(const char* key, qint64 fallback)
    {
        return optionalInteger(key).value_or(fallback);
    }

    qint64 requiredInteger(const char* key)
    {
        const QVariant value = _map.value(QLatin1String(key));
        // Tested here because optionalInteger() treats a missing value as fine and reports
        // nothing. The 0 returned is a filler that finish() discards together with the record.
        if (isNullValue(value)) {
            fail(key, QStringLiteral("is missing"));
            return 0;
        }
        return optionalInteger(key).value_or(0);
    }

    // An amount or counter beyond ±2^53 cannot come from a peer's JavaScript client, and sums of
    // such values would wrap: the document is malformed.
    std::optional<qint64> optionalInteger(const char* key)
    {
        const std::optional<qint64> number = anyInteger(key);
        // The limit itself is still accepted on both sides. The value is tested after anyInteger()
        // has brought it to 64 bits, so integers and doubles obey the same bound.
        if (number && (*number > kLargestSafeInteger || *number < -kLargestSafeInteger)) {
            fail(key, QStringLiteral("is beyond ±2^53"));
            return std::nullopt;
        }
        return number;
    }

    // Accepts whole and floating kinds alike, because the same amount may arrive as 5 or as 5.0.
    // Texts are refused, even those that look like numbers. Callers outside the reader's range
    // check go through optionalInteger().
    std::optional<qint64> anyInteger(const char* key)
    {
        const QVariant value = _map.value(QLatin1String(key));
        if (isNullValue(value))
            return std::nullopt;
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return value.toLongLong();
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong number = value.toULongLong();
            // A cast without this test would turn numbers above the signed maximum into negative
            // ones.
            if (number > qulonglong(std::numeric_limits<qint64>::max())) {
                fail(key, QStringLiteral("is beyond the 64-bit range"));
                return std::nullopt;
            }
            return qint64(number);
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            // The fraction is cut toward zero, not rounded: 19.99 reads as 19 and -19.99 as -19.
            // The range test must come before the cast, since casting a double that does not fit
            // is undefined behaviour.
            const double number = std::trunc(value.toDouble());
            // 2^63 is exact as a double; every finite double below it truncates into range.
            if (!std::isfinite(number) || number < -0x1p63 || number >= 0x1p63) {
                fail(key, QStringLiteral("holds a number that is not a 64-bit integer"));
                return std::nullopt;
            }
            return qint64(number);
        }
        default:
            wrongKind(key, value, "a number");
            return std::nullopt;
        }
    }

    // For quantities that may have a fraction, with the same bound as the integers. The test uses
    // the absolute value, so it covers both signs at once.
    double real(const char* key, double fallback)
    {
        const double number = anyReal(key, fallback);
        if (std::fabs(number) > double(kLargestSafeInteger)) {
            fail(key, QStringLiteral("is beyond ±2^53"));
            return fallback;
        }
        return number;
    }

    double anyReal(const char* key, double fallback)
    {
        const QVariant value = _map.value(QLatin1String(key));
        if (isNullValue(value))
            return fallback;
        // Whole kinds are welcome too: a stock of exactly 5 may be stored as an integer, and
        // refusing it would lose the document.
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return double(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return double(value.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            // Stock and recipe amounts feed money and stock arithmetic: no NaN or infinity.
            if (!std::isfinite(number)) {
                fail(key, QStringLiteral("holds a number that is not finite"));
                return fallback;
            }
            return number;
        }
        default:
            wrongKind(key, value, "a number");
            return fallback;
        }
    }

    // The fallback replaces a missing text only. An empty text that is present stays empty, so a
    // default unit or role does not come back over a field that was stored blank.
    QString text(const char* key, const QString& fallback = QString())
    {
        return optionalText(key).value_or(fallback);
    }

    std::optional<QString> optionalText(const char* key)
    {
        const QVariant value = _map.value(QLatin1String(key));
        if (isNullValue(value))
            return std::nullopt;
        // The kind is tested first because toString() would convert a number without complaint. A
        // phone stored as a number is thus reported instead of being turned into text.
        if (value.metaType().id() != QMetaType::QString) {
            wrongKind(key, value, "a text");
            return std::nullopt;
        }
        return value.toString();
    }

    bool flag(const char* key, bool fallback)
    {
        const QVariant value = _map.value(QLatin1String(key));
        if (isNullValue(value))
            return fallback;
        // toBool() on a text such as "no" gives true, so only a real boolean is let through.
        if (value.metaType().id() != QMetaType::Bool) {
            wrongKind(key, value, "a flag");
            return fallback;
        }
        return value.toBool();
    }

    // For one nested map. Its own fields are not looked at here; the caller reads them with a
    // second FieldReader.
    std::optional<QVariantMap> map(const char* key)
    {
        const QVariant value = _map.value(QLatin1String(key));
        if (isNullValue(value))
            return std::nullopt;
        if (value.metaType().id() != QMetaType::QVariantMap) {
            wrongKind(key, value, "a map");
            return std::nullopt;
        }
        return value.toMap();
    }

    // An array whose elements must all be maps.
    std::optional<QList<QVariantMap>> listOfMaps(const char* key)
    {
        const QVariant value = _map.value(QLatin1String(key));
        // A missing list gives nullopt, while a stored empty array gives an empty list. Records
        // keep the two apart, and so does the way back through listValue().
        if (isNullValue(value))
            return std::nullopt;
        if (value.metaType().id() != QMetaType::QVariantList) {
            wrongKind(key, value, "an array");
            return std::nullopt;
        }
        QList<QVariantMap> maps;
        const QVariantList elements = value.toList();
        maps.reserve(elements.size());
        for (const QVariant& element : elements) {
            // One bad element refuses the whole list. Leaving it out would hand on a recipe or
            // stock list that looks complete but is short.
            if (element.metaType().id() != QMetaType::QVariantMap) {
                fail(key, QStringLiteral("holds an element that is not a map"));
                return std::nullopt;
            }
            maps.append(element.toMap());
        }
        return maps;
    }

    // Texts are parsed as ISO-8601; a text that is no date reads as none. A database
    // timestamp (or a QDateTime) is taken as it is.
    std::optional<QDateTime> dateTime(const char* key, bool acceptText, bool acceptTimestamp)
    {
        const QVariant value = _map.value(QLatin1String(key));
        if (isNullValue(value))
            return std::nullopt;
        // An unreadable text gives nullopt without marking the reader as failed. A caller for whom
        // that matters has to check it, as shiftFromMap() does for closedAt.
        if (acceptText && value.metaType().id() == QMetaType::QString)
            return parseIsoLocal(value.toString());
        if (acceptTimestamp && value.metaType() == QMetaType::fromType<firestore::Timestamp>())
            return localFromMicros(value.value<firestore::Timestamp>().micros);
        if (acceptTimestamp && value.metaType().id() == QMetaType::QDateTime) {
            const QDateTime time = value.toDateTime();
            return time.isValid() ? std::optional(time.toLocalTime()) : std::nullopt;
        }
        // Reached by the kinds the caller did not allow as well: a text fails here when only
        // timestamps are accepted, and a timestamp when only texts are.
        wrongKind(key, value, acceptText ? "an ISO-8601 text" : "a timestamp");
        return std::nullopt;
    }

    // A value of the right kind that still cannot be used.
    void refuse(const char* key, const QString& problem) { fail(key, problem); }

    // Problems found by a nested reader, reported under this document's key.
    void failNested(const char* key, const QString& error) { fail(key, error); }

private:
    // Names the kind found next to the one wanted. A text under a product's price gives: product:
    // "price" holds QString, expected a number.
    void wrongKind(const char* key, const QVariant& value, const char* expected)
    {
        fail(key, QStringLiteral("holds %1, expected %2")
                      .arg(QString::fromLatin1(value.metaType().name()), QString::fromLatin1(expected)));
    }

    // The three parts go through a single arg() call, which fills all places in one pass, so a
    // "%1" inside a nested message is not replaced by mistake.
    void fail(const char* key, const QString& problem)
    {
        // Later problems are dropped, so the message names the first field in reading order that
        // went wrong.
        if (_error.isEmpty())
            _error = QStringLiteral("%1: \"%2\" %3").arg(QString::fromLatin1(_what), QString::fromLatin1(key), problem);
    }

    // A reference, not a copy: the map must outlive the reader. A temporary map must therefore be
    // stored in a variable first, as cafeFromMap() does for the loyalty settings.
    const QVariantMap& _map;
    const char* _what;
    QString _error;
};

// Last step of the readers below. It must run after all fields have been read, since a problem
// found later would no longer be seen. The record is taken by value and moved into the result, or
// dropped if the reader failed.
template <class T>
FromMapResult<T> finish(const FieldReader& reader, T record)
{
    if (reader.failed())
        return FromMapResult<T>::failure(reader.error());
    return FromMapResult<T>(std::move(record));
}

// Converts the maps of a list field element by element.
template <class T, class Convert>
std::optional<QList<T>> convertList(FieldReader& reader, const char* key, Convert convert)
{
    // nullopt stands for a missing list as well as a refused one. In the second case the reader
    // already holds the error, so the caller needs no test of its own and finish() sorts it out.
    const std::optional<QList<QVariantMap>> maps = reader.listOfMaps(key);
    if (!maps)
        return std::nullopt;
    QList<T> records;
    records.reserve(maps->size());
    for (const QVariantMap& element : *maps) {
        FromMapResult<T> record = convert(element);
        if (!record) {
            // The element's message is wrapped in the parent's. A recipe line without an
            // ingredient gives: product: "recipe" recipe item: "ingredientId" is missing.
            reader.failNested(key, record.error());
            return std::nullopt;
        }
        records.append(std::move(record).value());
    }
    return records;
}

// Counterpart of convertList(): no list becomes an invalid value and an empty list an empty array,
// so the difference survives saving and loading.
template <class T, class Convert>
QVariant listValue(const std::optional<QList<T>>& records, Convert convert)
{
    if (!records)
        return QVariant();
    QVariantList elements;
    elements.reserve(records->size());
    for (const T& record : *records)
        elements.append(convert(record));
    return elements;
}

}  // namespace

// Returns the trimmed text, not the original: " 4601 " comes back as "4601", and a text of spaces
// alone counts as none.
std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The keys are the stored format. One renamed here but not in categoryFromMap() would raise no
// error for name, color or hidden; they would simply read as their defaults.
QVariantMap categoryToMap(const Category& category)
{
    return {
        {QStringLiteral("id"), category.id},
        {QStringLiteral("name"), category.name},
        {QStringLiteral("color"), category.color},
        {QStringLiteral("hidden"), category.hidden},
    };
}

FromMapResult<Category> categoryFromMap(const QVariantMap& map)
{
    FieldReader r(map, "category");
    Category c;
    c.id = r.requiredInteger("id");
    c.name = r.text("name");
    // The default comes from a fresh Category, so it is defined in the struct alone and cannot
    // drift apart from it.
    c.color = r.integer("color", Category().color);
    c.hidden = r.flag("hidden", false);
    return finish(r, std::move(c));
}

QVariantMap modificationToMap(const Modification& modification)
{
    return {{QStringLiteral("name"), modification.name}};
}

FromMapResult<Modification> modificationFromMap(const QVariantMap& map)
{
    FieldReader r(map, "modification");
    Modification m;
    m.name = r.text("name");
    return finish(r, std::move(m));
}

QVariantMap recipeItemToMap(const RecipeItem& item)
{
    return {
        {QStringLiteral("ingredientId"), item.ingredientId},
        {QStringLiteral("brutto"), item.brutto},
        {QStringLiteral("netto"), item.netto},
    };
}

FromMapResult<RecipeItem> recipeItemFromMap(const QVariantMap& map)
{
    FieldReader r(map, "recipe item");
    RecipeItem item;
    // The line is useless without its ingredient, so a missing id refuses it, and with it the
    // product. Missing amounts merely read as 0.
    item.ingredientId = r.requiredInteger("ingredientId");
    item.brutto = r.real("brutto", 0);
    item.netto = r.real("netto", 0);
    return finish(r, std::move(item));
}

QVariantMap productToMap(const Product& product)
{
    return {
        {QStringLiteral("id"), product.id},
        {QStringLiteral("name"), product.name},
        {QStringLiteral("categoryId"), product.categoryId},
        {QStringLiteral("type"), product.type},
        {QStringLiteral("workshop"), optionalValue(product.workshop)},
        {QStringLiteral("price"), product.price},
        {QStringLiteral("cost"), product.cost},
        {QStringLiteral("photo"), product.photo},
        {QStringLiteral("imagePath"), optionalValue(product.imagePath)},
        {QStringLiteral("modifications"), listValue(product.modifications, modificationToMap)},
        {QStringLiteral("recipe"), listValue(product.recipe, recipeItemToMap)},
        {QStringLiteral("noDiscount"), product.noDiscount},
        {QStringLiteral("byWeight"), product.byWeight},
        {QStringLiteral("barcode"), optionalValue(product.barcode)},
    };
}

// A wrong kind in any field read here refuses the product as a whole, while missing fields other
// than the id are filled in. Modifications and recipe stay unset when the document has none.
FromMapResult<Product> productFromMap(const QVariantMap& map)
{
    FieldReader r(map, "product");
    Product p;
    p.id = r.requiredInteger("id");
    p.name = r.text("name");
    p.categoryId = r.integer("categoryId", 0);
    p.type = r.text("type", Product().type);
    p.workshop = r.optionalText("workshop");
    p.price = r.integer("price", 0);
    p.cost = r.integer("cost", 0);
    p.photo = r.text("photo", Product().photo);
    p.imagePath = r.optionalText("imagePath");
    p.modifications = convertList<Modification>(r, "modifications", modificationFromMap);
    p.recipe = convertList<RecipeItem>(r, "recipe", recipeItemFromMap);
    p.noDiscount = r.flag("noDiscount", false);
    p.byWeight = r.flag("byWeight", false);
    // Trimmed on reading, so stray spaces around a stored code do not matter and a blank one
    // counts as no barcode. productToMap() writes the code as the record holds it.
    p.barcode = nonEmpty(r.optionalText("barcode"));
    return finish(r, std::move(p));
}

// updateIngredientDetails() picks its fields from this map by name, so a key changed here must be
// changed there too.
QVariantMap ingredientToMap(const Ingredient& ingredient)
{
    return {
        {QStringLiteral("id"), ingredient.id},
        {QStringLiteral("name"), ingredient.name},
        {QStringLiteral("unit"), ingredient.unit},
        {QStringLiteral("stock"), ingredient.stock},
        {QStringLiteral("costPerUnit"), ingredient.costPerUnit},
        {QStringLiteral("limit"), ingredient.limit},
    };
}

FromMapResult<Ingredient> ingredientFromMap(const QVariantMap& map)
{
    FieldReader r(map, "ingredient");
    Ingredient i;
    i.id = r.requiredInteger("id");
    i.name = r.text("name");
    i.unit = r.text("unit", Ingredient().unit);
    i.stock = r.real("stock", 0);
    // Whole units only, unlike stock and limit: a stored cost of 12.5 reads as 12.
    i.costPerUnit = r.integer("costPerUnit", 0);
    i.limit = r.real("limit", 0);
    return finish(r, std::move(i));
}

// Holds the debt and the supply totals too, so a full save overwrites them with the record's
// values. updateSupplierContact() avoids that for simple edits.
QVariantMap supplierToMap(const Supplier& supplier)
{
    return {
        {QStringLiteral("id"), supplier.id},
        {QStringLiteral("name"), supplier.name},
        {QStringLiteral("phone"), supplier.phone},
        {QStringLiteral("suppliesCount"), supplier.suppliesCount},
        {QStringLiteral("suppliesSum"), supplier.suppliesSum},
        {QStringLiteral("debt"), supplier.debt},
    };
}

FromMapResult<Supplier> supplierFromMap(const QVariantMap& map)
{
    FieldReader r(map, "supplier");
    Supplier s;
    s.id = r.requiredInteger("id");
    s.name = r.text("name");
    s.phone = r.text("phone");
    s.suppliesCount = r.integer("suppliesCount", 0);
    s.suppliesSum = r.integer("suppliesSum", 0);
    s.debt = r.integer("debt", 0);
    return finish(r, std::move(s));
}

QVariantMap supplyToMap(const Supply& supply)
{
    return {
        {QStringLiteral("id"), supply.id},
        {QStringLiteral("date"), supply.date},
        {QStringLiteral("supplier"), supply.supplier},
        {QStringLiteral("storage"), supply.storage},
        {QStringLiteral("items"), supply.items},
        {QStringLiteral("sum"), supply.sum},
        {QStringLiteral("debt"), supply.debt},
        {QStringLiteral("status"), supply.status},
    };
}

FromMapResult<Supply> supplyFromMap(const QVariantMap& map)
{
    FieldReader r(map, "supply");
    Supply s;
    s.id = r.requiredInteger("id");
    s.date = r.text("date");
    s.supplier = r.text("supplier");
    s.storage = r.text("storage");
    // The items are a single text, not an array; an array under this key refuses the supply.
    // Supplier and storage are texts as well, not ids.
    s.items = r.text("items");
    s.sum = r.integer("sum", 0);
    s.debt = r.integer("debt", 0);
    s.status = r.text("status");
    return finish(r, std::move(s));
}

QVariantMap hallToMap(const Hall& hall)
{
    return {
        {QStringLiteral("id"), hall.id},
        {QStringLiteral("name"), hall.name},
    };
}

FromMapResult<Hall> hallFromMap(const QVariantMap& map)
{
    FieldReader r(map, "hall");
    Hall h;
    h.id = r.requiredInteger("id");
    h.name = r.text("name");
    return finish(r, std::move(h));
}

QVariantMap tableToMap(const RestTable& table)
{
    return {
        {QStringLiteral("id"), table.id},
        {QStringLiteral("hallId"), table.hallId},
        {QStringLiteral("name"), table.name},
        {QStringLiteral("seats"), table.seats},
        {QStringLiteral("hourlyRate"), table.hourlyRate},
    };
}

FromMapResult<RestTable> tableFromMap(const QVariantMap& map)
{
    FieldReader r(map, "table");
    RestTable t;
    t.id = r.requiredInteger("id");
    // A table without a hall is still read, with hallId 0. Only the table's own id is required.
    t.hallId = r.integer("hallId", 0);
    t.name = r.text("name");
    t.seats = r.integer("seats", RestTable().seats);
    t.hourlyRate = r.integer("hourlyRate", 0);
    return finish(r, std::move(t));
}

QVariantMap employeeToMap(const Employee& employee)
{
    // Once a hash is there, the plain PIN is written as an empty text, so the next full save also
    // wipes one stored earlier. An empty hash does not count, and then the PIN is kept as it is.
    const bool hashed = employee.pinHash && !employee.pinHash->isEmpty();
    return {
        {QStringLiteral("id"), employee.id},
        {QStringLiteral("name"), employee.name},
        {QStringLiteral("role"), employee.role},
        {QStringLiteral("pin"), hashed ? QString() : employee.pin},
        {QStringLiteral("pinSalt"), optionalValue(employee.pinSalt)},
        {QStringLiteral("pinHash"), optionalValue(employee.pinHash)},
        {QStringLiteral("phone"), employee.phone},
        {QStringLiteral("login"), optionalValue(employee.login)},
        {QStringLiteral("lastLogin"), optionalValue(employee.lastLogin)},
        {QStringLiteral("revenue"), employee.revenue},
        {QStringLiteral("checks"), employee.checks},
        {QStringLiteral("uid"), optionalValue(employee.uid)},
        {QStringLiteral("active"), employee.active},
    };
}

FromMapResult<Employee> employeeFromMap(const QVariantMap& map)
{
    FieldReader r(map, "employee");
    Employee e;
    // Not required here, unlike in most other records: saveEmployee() files the document under the
    // uid, so it can be found without the number.
    e.id = r.integer("id", 0);
    e.name = r.text("name");
    e.role = r.text("role", Employee().role);
    e.pin = r.text("pin");
    e.pinSalt = r.optionalText("pinSalt");
    e.pinHash = r.optionalText("pinHash");
    e.phone = r.text("phone");
    e.login = r.optionalText("login");
    e.lastLogin = r.optionalText("lastLogin");
    e.revenue = r.integer("revenue", 0);
    e.checks = r.integer("checks", 0);
    e.uid = r.optionalText("uid");
    // A document that lacks the flag counts as active; an employee is switched off only by a
    // stored false.
    e.active = r.flag("active", true);
    return finish(r, std::move(e));
}

QVariantMap clientGroupToMap(const ClientGroup& group)
{
    return {
        {QStringLiteral("id"), group.id},
        {QStringLiteral("name"), group.name},
        {QStringLiteral("type"), group.type},
        {QStringLiteral("percent"), group.percent},
    };
}

// Type falls back to the struct's default and percent to 0. A fractional percent loses its
// fraction: 7.5 reads as 7.
FromMapResult<ClientGroup> clientGroupFromMap(const QVariantMap& map)
{
    FieldReader r(map, "client group");
    ClientGroup g;
    g.id = r.requiredInteger("id");
    g.name = r.text("name");
    g.type = r.text("type", ClientGroup().type);
    g.percent = r.integer("percent", 0);
    return finish(r, std::move(g));
}

// The complete record with its counters. updateClientProfile() takes its profile fields from here
// by name and leaves totalSpent, bonus and debt aside, so the key names have to agree in both
// places.
QVariantMap clientToMap(const Client& client)
{
    return {
        {QStringLiteral("id"), client.id},
        {QStringLiteral("name"), client.name},
        {QStringLiteral("phone"), client.phone},
        {QStringLiteral("group"), client.group},
        {QStringLiteral("card"), client.card},
        {QStringLiteral("totalSpent"), client.totalSpent},
        {QStringLiteral("bonus"), client.bonus},
        {QStringLiteral("debt"), client.debt},
        {QStringLiteral("birthday"), optionalValue(client.birthday)},
        {QStringLiteral("gender"), optionalValue(client.gender)},
        {QStringLiteral("email"), optionalValue(client.email)},
        {QStringLiteral("comment"), optionalValue(client.comment)},
        {QStringLiteral("address"), optionalValue(client.address)},
    };
}

FromMapResult<Client> clientFromMap(const QVariantMap& map)
{
    FieldReader r(map, "client");
    Client c;
    c.id = r.requiredInteger("id");
    c.name = r.text("name");
    c.phone = r.text("phone");
    c.group = r.text("group");
    c.card = r.text("card");
    c.totalSpent = r.integer("totalSpent", 0);
    c.bonus = r.integer("bonus", 0);
    c.debt = r.integer("debt", 0);
    // This and the four fields after it stay unset when missing, whereas phone, group and card
    // read as empty texts.
    c.birthday = r.optionalText("birthday");
    c.gender = r.optionalText("gender");
    c.email = r.optionalText("email");
    c.comment = r.optionalText("comment");
    c.address = r.optionalText("address");
    return finish(r, std::move(c));
}

// Contains the balance, so saving an account this way sets it outright, while
// adjustAccountBalance() adds to what the server holds.
QVariantMap accountToMap(const Account& account)
{
    return {
        {QStringLiteral("id"), account.id},
        {QStringLiteral("name"), account.name},
        {QStringLiteral("type"), account.type},
        {QStringLiteral("balance"), account.balance},
    };
}

FromMapResult<Account> accountFromMap(const QVariantMap& map)
{
    FieldReader r(map, "account");
    Account a;
    a.id = r.requiredInteger("id");
    a.name = r.text("name");
    a.type = r.text("type", Account().type);
    a.balance = r.integer("balance", 0);
    return finish(r, std::move(a));
}

// docId and createdAt are left out on purpose of the format: the first is the document's name, and
// saveTransaction() adds the second as a server stamp.
QVariantMap txToMap(const TxItem& tx)
{
    return {
        {QStringLiteral("id"), tx.id},
        {QStringLiteral("date"), tx.date},
        {QStringLiteral("type"), tx.type},
        {QStringLiteral("category"), tx.category},
        {QStringLiteral("comment"), tx.comment},
        {QStringLiteral("amount"), tx.amount},
        {QStringLiteral("account"), tx.account},
    };
}

FromMapResult<TxItem> txFromMap(const QVariantMap& map)
{
    FieldReader r(map, "transaction");
    TxItem t;
    t.id = r.requiredInteger("id");
    t.date = r.text("date");
    t.type = r.text("type", TxItem().type);
    t.category = r.text("category");
    t.comment = r.text("comment");
    t.amount = r.integer("amount", 0);
    t.account = r.text("account");
    // The booking time is a help for reports, not part of the booking: a value of another kind
    // leaves the record to its date text instead of refusing it.
    const QVariant createdAt = map.value(QStringLiteral("createdAt"));
    // Asking for the kind first means dateTime() is called only with kinds it accepts, so it
    // cannot mark the reader as failed here.
    if (createdAt.metaType() == QMetaType::fromType<firestore::Timestamp>() || createdAt.typeId() == QMetaType::QDateTime)
        t.createdAt = r.dateTime("createdAt", false, true);
    return finish(r, std::move(t));
}

// Unset times are written as no value. closedAt is what tells an open shift from a closed one when
// it is read back.
QVariantMap shiftToMap(const Shift& shift)
{
    return {
        {QStringLiteral("id"), shift.id},
        {QStringLiteral("openedAt"), isoLocal(shift.openedAt)},
        {QStringLiteral("openedBy"), shift.openedBy},
        {QStringLiteral("openingCash"), shift.openingCash},
        {QStringLiteral("closedAt"), shift.closedAt ? isoLocal(*shift.closedAt) : QVariant()},
        {QStringLiteral("closedBy"), optionalValue(shift.closedBy)},
        {QStringLiteral("countedCash"), shift.countedCash},
        {QStringLiteral("expectedCash"), shift.expectedCash},
        {QStringLiteral("revenue"), shift.revenue},
        {QStringLiteral("profit"), shift.profit},
        {QStringLiteral("checks"), shift.checks},
        {QStringLiteral("cash"), shift.cash},
        {QStringLiteral("card"), shift.card},
        {QStringLiteral("bonus"), shift.bonus},
        {QStringLiteral("debt"), shift.debt},
        {QStringLiteral("debtRepaid"), shift.debtRepaid},
    };
}

FromMapResult<Shift> shiftFromMap(const QVariantMap& map, const QDateTime& now)
{
    FieldReader r(map, "shift");
    Shift s;
    s.id = r.integer("id", 1);
    // A missing or unreadable opening time becomes the caller's now. A value of another kind, such
    // as a database timestamp, still refuses the shift, because only texts are accepted here.
    s.openedAt = r.dateTime("openedAt", true, false).value_or(now);
    s.openedBy = r.text("openedBy");
    s.openingCash = r.integer("openingCash", 0);
    s.closedAt = r.dateTime("closedAt", true, false);
    // A closing time that is there but cannot be read must not turn a closed shift into the open one.
    const QVariant closedAt = map.value(QStringLiteral("closedAt"));
    // Blank text counts as not closed. Kinds other than text need no test, because dateTime() has
    // already refused them above.
    if (!s.closedAt && closedAt.typeId() == QMetaType::QString && !closedAt.toString().trimmed().isEmpty())
        r.refuse("closedAt", QStringLiteral("holds a time that cannot be read"));
    s.closedBy = r.optionalText("closedBy");
    s.countedCash = r.integer("countedCash", 0);
    s.expectedCash = r.integer("expectedCash", 0);
    s.revenue = r.integer("revenue", 0);
    s.profit = r.integer("profit", 0);
    s.checks = r.integer("checks", 0);
    s.cash = r.integer("cash", 0);
    s.card = r.integer("card", 0);
    s.bonus = r.integer("bonus", 0);
    s.debt = r.integer("debt", 0);
    s.debtRepaid = r.integer("debtRepaid", 0);
    return finish(r, std::move(s));
}

QVariantMap receiptToMap(const Receipt& receipt)
{
    QVariant stockConsumed;
    // The entries are passed on unchanged. An unset list stays without a value, while an empty one
    // is written as an empty array, meaning that the use was recorded and was nothing.
    if (receipt.stockConsumed) {
        QVariantList elements;
        for (const QVariantMap& entry : *receipt.stockConsumed)
            elements.append(entry);
        stockConsumed = elements;
    }
    return {
        {QStringLiteral("id"), receipt.id},
        {QStringLiteral("time"), receipt.time},
        {QStringLiteral("waiter"), receipt.waiter},
        {QStringLiteral("sum"), receipt.sum},
        {QStringLiteral("payment"), receipt.payment},
        {QStringLiteral("items"), receipt.items},
        {QStringLiteral("profit"), receipt.profit},
        {QStringLiteral("status"), receipt.status},
        {QStringLiteral("payCash"), optionalValue(receipt.payCash)},
        {QStringLiteral("payCard"), optionalValue(receipt.payCard)},
        {QStringLiteral("payBonus"), optionalValue(receipt.payBonus)},
        {QStringLiteral("payDebt"), optionalValue(receipt.payDebt)},
        {QStringLiteral("clientId"), optionalValue(receipt.clientId)},
        {QStringLiteral("bonusEarned"), optionalValue(receipt.bonusEarned)},
        {QStringLiteral("stockConsumed"), stockConsumed},
    };
}

FromMapResult<Receipt> receiptFromMap(const QVariantMap& map)
{
    FieldReader r(map, "receipt");
    Receipt rc;
    rc.id = r.requiredInteger("id");
    rc.time = r.text("time");
    rc.waiter = r.text("waiter");
    rc.sum = r.integer("sum", 0);
    rc.payment = r.text("payment");
    rc.items = r.text("items");
    rc.profit = r.integer("profit", 0);
    rc.status = r.text("status", Receipt().status);
    // The payment parts, the client and the earned bonus stay unset when missing, so a receipt
    // without a recorded split differs from one that was paid with 0 in cash.
    rc.payCash = r.optionalInteger("payCash");
    rc.payCard = r.optionalInteger("payCard");
    rc.payBonus = r.optionalInteger("payBonus");
    rc.payDebt = r.optionalInteger("payDebt");
    rc.clientId = r.optionalInteger("clientId");
    rc.bonusEarned = r.optionalInteger("bonusEarned");
    rc.stockConsumed = r.listOfMaps("stockConsumed");
    // Stricter than in txFromMap(): a value that is no timestamp refuses the receipt. A missing
    // one is accepted and leaves the time unset.
    rc.createdAt = r.dateTime("createdAt", false, true);
    return finish(r, std::move(rc));
}

// The venue's own id is not among the fields, since it is the name of the document; cafeFromMap()
// gets it as an argument. The three loyalty settings sit in a map of their own.
QVariantMap cafeToMap(const Cafe& cafe)
{
    const QVariantMap loyalty{
        {QStringLiteral("earnPct"), cafe.earnPct},
        {QStringLiteral("welcome"), cafe.welcome},
        {QStringLiteral("maxPayPct"), cafe.maxPayPct},
    };
    return {
        {QStringLiteral("ownerUid"), cafe.ownerUid},
        {QStringLiteral("name"), cafe.name},
        {QStringLiteral("spot"), cafe.spot},
        {QStringLiteral("address"), cafe.address},
        {QStringLiteral("code"), optionalValue(cafe.code)},
        {QStringLiteral("currency"), cafe.currency},
        {QStringLiteral("timezone"), cafe.timezone},
        {QStringLiteral("serviceFeePct"), cafe.serviceFeePct},
        {QStringLiteral("loyalty"), loyalty},
        {QStringLiteral("cashShiftsEnabled"), cafe.cashShiftsEnabled},
    };
}

FromMapResult<Cafe> cafeFromMap(const QString& cafeId, const QVariantMap& map)
{
    FieldReader r(map, "venue");
    const Cafe defaults;
    Cafe c;
    c.cafeId = cafeId;
    c.ownerUid = r.text("ownerUid");
    c.name = r.text("name");
    c.spot = r.text("spot");
    c.address = r.text("address");
    c.code = r.optionalText("code");
    c.currency = r.text("currency", defaults.currency);
    c.timezone = r.text("timezone", defaults.timezone);
    c.serviceFeePct = r.integer("serviceFeePct", 0);
    // Kept in a variable because the reader below only refers to it. A venue without this map gets
    // an empty one, so each of the three settings takes its default.
    const QVariantMap loyaltyMap = r.map("loyalty").value_or(QVariantMap());
    FieldReader loyalty(loyaltyMap, "loyalty");
    c.earnPct = loyalty.integer("earnPct", defaults.earnPct);
    c.welcome = loyalty.integer("welcome", defaults.welcome);
    c.maxPayPct = loyalty.integer("maxPayPct", defaults.maxPayPct);
    // The second reader keeps its error to itself, and finish() looks only at r. Without this
    // hand-over a malformed setting would pass as its default.
    if (loyalty.failed())
        r.failNested("loyalty", loyalty.error());
    c.cashShiftsEnabled = r.flag("cashShiftsEnabled", defaults.cashShiftsEnabled);
    return finish(r, std::move(c));
}
