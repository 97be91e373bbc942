// Feeds documents decoded from the fuzzer's bytes (nested maps and arrays holding every kind of
// value the database can return, and a few it cannot) to every record reader. A reader must
// never crash, and a record it accepts must survive writing and reading again unchanged.
#include "app/data/serializers.h"
#include "cloud/firestore/api/values.h"

#include <QDateTime>
#include <QDebug>
#include <QTimeZone>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

namespace {

// Every key the readers know, so that most generated keys hit a field.
const char* const kKeys[] = {
    "id", "name", "color", "hidden", "categoryId", "type", "workshop", "price", "cost", "photo",
    "imagePath", "modifications", "recipe", "noDiscount", "byWeight", "barcode", "ingredientId",
    "brutto", "netto", "unit", "stock", "costPerUnit", "limit", "phone", "suppliesCount",
    "suppliesSum", "debt", "date", "supplier", "storage", "items", "sum", "status", "hallId",
    "seats", "hourlyRate", "role", "pin", "pinSalt", "pinHash", "login", "lastLogin", "revenue",
    "checks", "uid", "active", "percent", "group", "card", "totalSpent", "bonus", "birthday",
    "gender", "email", "comment", "address", "balance", "category", "amount", "account",
    "openedAt", "openedBy", "openingCash", "closedAt", "closedBy", "countedCash",
    "expectedCash", "profit", "cash", "debtRepaid", "time", "waiter", "payment", "payCash",
    "payCard", "payBonus", "payDebt", "clientId", "bonusEarned", "stockConsumed", "amt",
    "createdAt", "ownerUid", "spot", "code", "currency", "timezone", "serviceFeePct", "loyalty",
    "earnPct", "welcome", "maxPayPct", "cashShiftsEnabled",
};

// Values at the edges of number conversions. 0x1p63 is one more than the largest qint64, while
// 0x1p63 - 1024 is the largest double that still fits and -0x1p63 is exactly the smallest qint64.
// Above 0x1p53 not every whole number has a double of its own.
const double kSpecialDoubles[] = {
    0.0, -0.0, 0.5, -0.5, 12.9, -12.9, 1e300, -1e300, 0x1p63, -0x1p63, 0x1p63 - 1024, 0x1p53 + 2,
    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
};

// Dates with and without a zone, and broken ones. The two with a 14-hour offset leave the years 1
// to 9999 once converted to UTC: the first becomes 10000-01-01T13:59:59.999. 2024-02-30T25:61:00
// has the right shape, but neither its day nor its time exists.
const char* const kTexts[] = {
    "", " ", "  4780 ", "2024-03-10T08:00:00.000", "2024-03-10T08:00:00.123456", "2024-03-10",
    "2024-03-10T08:00:00Z", "2024-03-10T08:00:00+05:00", "9999-12-31T23:59:59.999-14:00",
    "0001-01-01T00:00:00+14:00", "2024-02-30T25:61:00", "не дата", "📦", "Закрыт",
    "2024-03-31T02:30:00", "2024-10-27T02:30:00", "2024-03-10T02:30:00",  // local-time gaps and repeats
};

// Declared ahead because decodeValue and decodeMap call each other.
QVariantMap decodeMap(FuzzedDataProvider& in, int depth);

// Turns the next bytes into one value. The first number taken picks the kind, and the kind decides
// how many more bytes are used, so changing the cases or their order gives saved inputs another
// meaning. When the bytes run out the provider returns the lowest value of a range, here kind 0,
// so decoding ends by itself.
QVariant decodeValue(FuzzedDataProvider& in, int depth)
{
    // From depth 4 on, the map and list kinds are out of range, which bounds the recursion. The
    // top map at depth 0 reads its values at depth 1; a map among them is at depth 2, its values
    // at 3, a map there at 4, and the values of that one at 5 can only be scalars.
    const int kind = in.ConsumeIntegralInRange<int>(0, depth >= 4 ? 12 : 15);
    switch (kind) {
    // An invalid QVariant and, in the next case, a valid one holding nullptr are two different
    // forms of "no value", and a reader may meet either.
    case 0: return QVariant();
    case 1: return QVariant::fromValue(nullptr);
    case 2: return in.ConsumeBool();
    case 3: return qint64(in.ConsumeIntegral<qint64>());
    case 4: return in.ConsumeIntegral<int>();
    case 5: return in.ConsumeFloatingPoint<double>();
    case 6: return in.PickValueInArray(kSpecialDoubles);
    // Bytes that are not valid UTF-8 become replacement characters, so the result is a usable
    // QString for any input.
    case 7: return QString::fromUtf8(in.ConsumeRandomLengthString(40));
    case 8: return QString::fromUtf8(in.PickValueInArray(kTexts));
    case 9: return QVariant::fromValue(firestore::Timestamp{in.ConsumeIntegral<qint64>()});
    // The range runs from the start of year 1 to the last millisecond of year 9999, in UTC.
    case 10: return QDateTime::fromMSecsSinceEpoch(in.ConsumeIntegralInRange<qint64>(-62135596800000, 253402300799999), QTimeZone::utc());
    case 11: return QByteArray::fromStdString(in.ConsumeRandomLengthString(16));
    case 12:
        switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0: return QVariant::fromValue(in.ConsumeIntegral<quint64>());
        case 1: return in.ConsumeIntegral<uint>();
        default: return in.ConsumeFloatingPoint<float>();
        }
    case 13: return decodeMap(in, depth + 1);
    // Kinds 14 and 15 both end here, so a list is drawn twice as often as a map. An element may
    // itself be a list, which gives lists directly inside lists.
    default: {
        QVariantList list;
        const int size = in.ConsumeIntegralInRange<int>(0, 4);
        for (int i = 0; i < size; ++i)
            list.append(in.ConsumeBool() ? QVariant(decodeMap(in, depth + 1)) : decodeValue(in, depth + 1));
        return list;
    }
    }
}

// Makes up to 12 insertions. A key drawn twice replaces its earlier value, so the map can end up
// smaller than size.
QVariantMap decodeMap(FuzzedDataProvider& in, int depth)
{
    QVariantMap map;
    const int size = in.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < size; ++i) {
        // The key is taken in a statement of its own. Inside the insert call the order of
        // evaluating the arguments would be up to the compiler, and the same bytes could then
        // decode to different documents.
        const QString key = in.ConsumeProbability<double>() < 0.9
                                ? QString::fromLatin1(in.PickValueInArray(kKeys))
                                : QString::fromUtf8(in.ConsumeRandomLengthString(12));
        map.insert(key, decodeValue(in, depth + 1));
    }
    return map;
}

// Like QVariant equality, but NaN equals NaN, so that stored maps copied as they are compare.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Checked first because QVariant's own comparison converts between number types: an int 5 that
    // comes back as the double 5.0 has to count as a change.
    if (a.metaType() != b.metaType())
        return false;
    switch (a.metaType().id()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // Plain == also treats 0.0 and -0.0 as equal, so a lost sign of zero is not reported.
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    case QMetaType::Float: {
        const float x = a.value<float>();
        const float y = b.value<float>();
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    case QMetaType::QVariantList: {
        // Lists and maps are walked here instead of compared with ==, since a NaN at any depth
        // would make the whole container unequal to itself.
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameValue(x[i], y[i]))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        // Keys come out sorted, so insertion order plays no part. With equal key sets, the lookup
        // by key below finds a real entry each time and not a default value.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.begin(); it != x.end(); ++it) {
            if (!sameValue(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    default:
        return !a.isValid() || a == b;
    }
}

// Aborting is what makes the fuzzer treat the input as a crash and keep it. As this never returns,
// check() can go on to use a result after testing it.
[[noreturn]] void fail(const char* reader, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", reader, qPrintable(why));
    std::abort();
}

// Reads the document; when the reader accepts it, the record written and read again must give
// the same document.
template <class ToMap, class FromMap>
void check(const char* reader, const QVariantMap& document, ToMap toMap, FromMap fromMap)
{
    const auto record = fromMap(document);
    if (!record) {
        // Rejecting a document is a valid outcome, but only with a message.
        if (record.error().isEmpty())
            fail(reader, QStringLiteral("failed without saying why"));
        return;
    }
    const QVariantMap written = toMap(*record);
    const auto again = fromMap(written);
    if (!again)
        fail(reader, QStringLiteral("cannot read what it wrote: ") + again.error());
    const QVariantMap rewritten = toMap(*again);
    // Compares the second writing with the first, not with the input document. What the first
    // reading leaves out or normalises is therefore accepted, but from then on the document has to
    // stay the same.
    if (!sameValue(rewritten, written)) {
        QString why;
        // The temporary QDebug is gone at the end of this statement, so its text is completely in
        // why before fail() prints it.
        QDebug(&why) << "a second round trip changed the document\n  read:" << document << "\n  wrote:" << written
                     << "\n  then:" << rewritten;
        fail(reader, why);
    }
}

// A fixed moment instead of the clock, so that an input gives the same result on each run and both
// readings within one check see the same time.
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0));

}  // namespace

// Called by libFuzzer once per input. One decoded document goes to every reader in turn, so a
// single input exercises them all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QVariantMap document = decodeMap(in, 0);

    check("categoryFromMap", document, categoryToMap, categoryFromMap);
    check("modificationFromMap", document, modificationToMap, modificationFromMap);
    check("recipeItemFromMap", document, recipeItemToMap, recipeItemFromMap);
    check("productFromMap", document, productToMap, productFromMap);
    check("ingredientFromMap", document, ingredientToMap, ingredientFromMap);
    check("supplierFromMap", document, supplierToMap, supplierFromMap);
    check("supplyFromMap", document, supplyToMap, supplyFromMap);
    check("hallFromMap", document, hallToMap, hallFromMap);
    check("tableFromMap", document, tableToMap, tableFromMap);
    check("employeeFromMap", document, employeeToMap, employeeFromMap);
    check("clientGroupFromMap", document, clientGroupToMap, clientGroupFromMap);
    check("clientFromMap", document, clientToMap, clientFromMap);
    check("accountFromMap", document, accountToMap, accountFromMap);
    check("txFromMap", document, txToMap, txFromMap);
    // The lambda supplies the extra argument, as check() calls a reader with the map alone.
    // cafeFromMap below gets a constant id the same way.
    check("shiftFromMap", document, shiftToMap, [](const QVariantMap& m) { return shiftFromMap(m, kNow); });
    check("receiptFromMap", document, receiptToMap, receiptFromMap);
    check("cafeFromMap", document, cafeToMap, [](const QVariantMap& m) { return cafeFromMap(QStringLiteral("cafe"), m); });

    // The derived values of an accepted record must not trip the sanitizers either.
    if (const auto product = productFromMap(document)) {
        (void)product->markup();
        // The quantity comes from the bytes left after the document and can be negative,
        // fractional or huge.
        OrderLine line{*product, in.ConsumeFloatingPoint<double>(), std::nullopt, std::nullopt};
        (void)line.total();
    }
    if (const auto ingredient = ingredientFromMap(document))
        (void)ingredient->stockValue();
    if (const auto shift = shiftFromMap(document, kNow)) {
        (void)shift->avgCheck();
        (void)shift->durationLabel(kNow);
    }
    if (const auto employee = employeeFromMap(document)) {
        (void)employee->initials();
        (void)employee->hasPin();
        (void)employee->matchesPin(QStringLiteral("1234"));
    }
    if (const auto client = clientFromMap(document))
        (void)client->initials();
    return 0;
}
