/*
 * Checks how the app's records are turned into document maps and back. The first part writes
 * filled and empty records and expects them back equal, then pins down the exact keys and value
 * types that reach the database. The second part feeds hand-made documents to the readers through
 * small accessor functions, each returning one field or nothing when the whole conversion fails.
 * One table lists which deviations are tolerated, with the value they read as, and which must
 * reject the record. The last test looks at the text of the errors.
 */
#include "app/data/serializers.h"
#include "cloud/firestore/api/values.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A valid QVariant that holds a null pointer, which is not the same as a default QVariant without
// any type. Readers meet both forms of null, so the tables try both.
QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

// ---- Records with every field set, and with every optional field empty ----

Product fullProduct()
{
    // Every optional field is set and price differs from cost, so a key that is dropped or swapped
    // breaks the comparison after the round trip.
    Product p;
    p.id = 12;
    p.name = QStringLiteral("Капучино");
    p.categoryId = 3;
    p.type = QStringLiteral("dish");
    p.workshop = QStringLiteral("Бар");
    p.price = 18000;
    p.cost = 6500;
    p.photo = QStringLiteral("☕");
    p.imagePath = QStringLiteral("/tmp/cap.jpg");
    // Two entries, so that a change of order in the list would be noticed.
    p.modifications = QList<Modification>{{QStringLiteral("0,3 л")}, {QStringLiteral("0,5 л")}};
    p.recipe = QList<RecipeItem>{{4, 18.5, 18}, {9, 200, 180.25}};
    p.noDiscount = true;
    p.byWeight = true;
    p.barcode = QStringLiteral("4780001234567");
    return p;
}

Employee fullEmployee()
{
    Employee e;
    e.id = 4;
    e.name = QStringLiteral("Дилноза");
    e.role = QStringLiteral("Кассир");
    e.phone = QStringLiteral("+998901234567");
    e.login = QStringLiteral("dilnoza");
    e.lastLogin = QStringLiteral("05.03 09:41");
    e.revenue = 1250000;
    e.checks = 48;
    e.uid = QStringLiteral("uid-dilnoza");
    // Unlike the default, which is true: a reader that skipped the key would give itself away.
    e.active = false;
    // With a hash present the plain pin stays unset here. employeeToMap would write it as an empty
    // text, and the record would not read back equal.
    e.pinSalt = QStringLiteral("00112233445566778899aabbccddeeff");
    e.pinHash = QStringLiteral("0a2e29932bbd8420d8978a9e687a05b394d8fda5a2dd02d1d8e99df8ec664658");
    return e;
}

Shift fullShift()
{
    Shift s;
    s.id = 7;
    // The milliseconds are deliberate. 125 shows that they are kept, and the 7 in closedAt below
    // shows that they are padded to three digits.
    s.openedAt = QDateTime(QDate(2024, 3, 10), QTime(8, 59, 30, 125));
    s.openedBy = QStringLiteral("Азиз");
    s.openingCash = 200000;
    s.closedAt = QDateTime(QDate(2024, 3, 11), QTime(0, 15, 0, 7));
    s.closedBy = QStringLiteral("Дилноза");
    s.countedCash = 1500000;
    s.expectedCash = 1500500;
    s.revenue = 3100000;
    s.profit = 1200000;
    s.checks = 61;
    s.cash = 1300500;
    s.card = 1700000;
    s.bonus = 40000;
    s.debt = 59500;
    s.debtRepaid = 12000;
    return s;
}

Receipt fullReceipt()
{
    Receipt r;
    r.id = 1042;
    r.time = QStringLiteral("14:05");
    r.waiter = QStringLiteral("Кассир");
    r.sum = 54000;
    r.payment = QStringLiteral("Наличные + Карта");
    r.items = QStringLiteral("Капучино ×2, Круассан ×0,5");
    r.profit = 30000;
    r.status = QStringLiteral("Возврат");
    r.payCash = 20000;
    r.payCard = 30000;
    r.payBonus = 4000;
    // A stored zero, which must stay apart from a missing value: an unset tender means that the
    // split is unknown.
    r.payDebt = 0;
    r.clientId = 17;
    r.bonusEarned = 2500;
    // These entries stay plain maps inside the receipt instead of becoming a type of their own.
    // docId and createdAt are left unset, because receiptToMap writes neither and they could not
    // come back.
    r.stockConsumed = QList<QVariantMap>{
        {{QStringLiteral("id"), qint64(4)}, {QStringLiteral("amt"), 0.036}},
        {{QStringLiteral("id"), qint64(9)}, {QStringLiteral("amt"), 0.4}},
    };
    return r;
}

Cafe fullCafe()
{
    Cafe c;
    // cafeToMap does not write this id. The round trip has to hand the same text to cafeFromMap,
    // or the comparison fails.
    c.cafeId = QStringLiteral("cafe-1");
    c.ownerUid = QStringLiteral("owner-uid");
    c.name = QStringLiteral("Tolmaro");
    c.spot = QStringLiteral("Tolmaro — Центр");
    c.address = QStringLiteral("ул. Регистан, 1");
    c.code = QStringLiteral("482913");
    c.currency = QStringLiteral("UZS");
    c.timezone = QStringLiteral("Asia/Tashkent");
    c.serviceFeePct = 10;
    c.earnPct = 7;
    c.welcome = 5000;
    c.maxPayPct = 30;
    // The default is true, so only false proves that the key is really read.
    c.cashShiftsEnabled = false;
    return c;
}

// Writes the record, reads it back and compares with the record's own operator==, so a field left
// out of that operator would go unchecked. A failed read reports the reader's error text, which
// keeps it apart from a record that was read but differs.
template <class T, class ToMap, class FromMap>
::testing::AssertionResult roundTrips(const T& record, ToMap toMap, FromMap fromMap)
{
    const auto read = fromMap(toMap(record));
    if (!read)
        return ::testing::AssertionFailure() << read.error().toStdString();
    if (!(*read == record))
        return ::testing::AssertionFailure() << "read back differently";
    return ::testing::AssertionSuccess();
}

// The records have different types, so each row wraps its call in a function without arguments;
// that lets them all share one table.
struct RoundTripCase {
    const char* record;
    std::function<::testing::AssertionResult()> check;
};

}  // namespace

TEST(Serializers, EveryRecordReadsBackAsWritten)
{
    // The shift and venue readers are wrapped in lambdas because they take more than the map:
    // shiftFromMap can be given the current time, and cafeFromMap needs the venue id.
    const RoundTripCase cases[] = {
        {"category", [] { return roundTrips(Category{5, QStringLiteral("Напитки"), 0xFF2196F3, true}, categoryToMap, categoryFromMap); }},
        {"category, negative id", [] { return roundTrips(Category{-3, {}, 0, false}, categoryToMap, categoryFromMap); }},
        {"modification", [] { return roundTrips(Modification{QStringLiteral("Без сахара")}, modificationToMap, modificationFromMap); }},
        {"recipe item", [] { return roundTrips(RecipeItem{4, 0.125, 1e-9}, recipeItemToMap, recipeItemFromMap); }},
        {"product", [] { return roundTrips(fullProduct(), productToMap, productFromMap); }},
        {"product, no optional values", [] { return roundTrips(Product{}, productToMap, productFromMap); }},
        {"product, empty lists", [] {
             // An empty list is a value of its own and must not come back as "no list", as it
             // would if it were written as null.
             Product p;
             p.modifications = QList<Modification>();
             p.recipe = QList<RecipeItem>();
             return roundTrips(p, productToMap, productFromMap);
         }},
        {"ingredient", [] { return roundTrips(Ingredient{8, QStringLiteral("Молоко"), QStringLiteral("л"), 12.75, 14000, 2.5}, ingredientToMap, ingredientFromMap); }},
        {"supplier", [] { return roundTrips(Supplier{2, QStringLiteral("Agro"), QStringLiteral("+998"), 14, 9000000, 450000}, supplierToMap, supplierFromMap); }},
        {"supply", [] { return roundTrips(Supply{31, QStringLiteral("05.03"), QStringLiteral("Agro"), QStringLiteral("Основной склад"), QStringLiteral("Молоко ×10"), 140000, 40000, QStringLiteral("Проведена")}, supplyToMap, supplyFromMap); }},
        {"hall", [] { return roundTrips(Hall{1, QStringLiteral("Терраса")}, hallToMap, hallFromMap); }},
        {"table", [] { return roundTrips(RestTable{6, 1, QStringLiteral("Бильярд 1"), 6, 60000}, tableToMap, tableFromMap); }},
        {"employee", [] { return roundTrips(fullEmployee(), employeeToMap, employeeFromMap); }},
        {"employee, legacy PIN", [] {
             // Without a hash the plain PIN is the only one there is, so it has to survive both
             // writing and reading.
             Employee e;
             e.pin = QStringLiteral("1234");
             return roundTrips(e, employeeToMap, employeeFromMap);
         }},
        {"client group", [] { return roundTrips(ClientGroup{2, QStringLiteral("VIP"), QStringLiteral("бонусная"), 7}, clientGroupToMap, clientGroupFromMap); }},
        {"client", [] {
             // The markup in the comment text must come back character for character, neither
             // escaped nor stripped.
             return roundTrips(Client{17, QStringLiteral("Анна"), QStringLiteral("+998"), QStringLiteral("VIP"), QStringLiteral("0042"), 980000, 12000, 35000,
                                      QStringLiteral("1990-04-01"), QStringLiteral("ж"), QStringLiteral("a@b.uz"), QStringLiteral("<b>не</b> HTML"), QStringLiteral("Чиланзар")},
                               clientToMap, clientFromMap);
         }},
        {"client, no optional values", [] { return roundTrips(Client{}, clientToMap, clientFromMap); }},
        {"account", [] { return roundTrips(Account{3, QStringLiteral("Терминал"), QStringLiteral("Безналичный счет"), -250}, accountToMap, accountFromMap); }},
        {"transaction", [] {
             // The two trailing optionals stay empty, since txToMap writes neither a creation time
             // nor anything else beyond its seven keys.
             return roundTrips(TxItem{9, QStringLiteral("05.03 14:05"), QStringLiteral("перевод"), QStringLiteral("Продажи"), QStringLiteral("смена 7"), -120000, QStringLiteral("Денежный ящик"), std::nullopt, std::nullopt},
                               txToMap, txFromMap);
         }},
        {"shift, closed", [] { return roundTrips(fullShift(), shiftToMap, [](const QVariantMap& m) { return shiftFromMap(m); }); }},
        {"shift, open", [] {
             // An open shift is one without a closing time. Both closing fields are cleared and
             // must come back empty, not as an empty text or the current time.
             Shift s = fullShift();
             s.closedAt.reset();
             s.closedBy.reset();
             return roundTrips(s, shiftToMap, [](const QVariantMap& m) { return shiftFromMap(m); });
         }},
        {"receipt", [] { return roundTrips(fullReceipt(), receiptToMap, receiptFromMap); }},
        {"receipt, without the tender split", [] { return roundTrips(Receipt{}, receiptToMap, receiptFromMap); }},
        {"venue", [] { return roundTrips(fullCafe(), cafeToMap, [](const QVariantMap& m) { return cafeFromMap(QStringLiteral("cafe-1"), m); }); }},
        {"venue, defaults", [] {
             Cafe c;
             c.cafeId = QStringLiteral("x");
             return roundTrips(c, cafeToMap, [](const QVariantMap& m) { return cafeFromMap(QStringLiteral("x"), m); });
         }},
        {"extreme integers", [] {
             // 2^53 and its negative are the outermost integers the readers accept; one step
             // further is a failure in the table of documents below.
             Supplier s{kLargestSafeInteger, {}, {}, -kLargestSafeInteger, 0, -1};
             return roundTrips(s, supplierToMap, supplierFromMap);
         }},
    };
    for (const RoundTripCase& c : cases)
        EXPECT_TRUE(c.check()) << c.record;
}

TEST(Serializers, WritersPutEveryKeyWithTheStoredKinds)
{
    const QVariantMap product = productToMap(Product{});
    // QVariantMap keeps its keys sorted, so the expected lists are alphabetical whatever order the
    // writer uses. Comparing the whole list catches an added key as well as a missing one.
    EXPECT_EQ(product.keys(), (QStringList{"barcode", "byWeight", "categoryId", "cost", "id", "imagePath", "modifications", "name",
                                           "noDiscount", "photo", "price", "recipe", "type", "workshop"}));
    // An unset optional still writes its key, with null as the value. A writer that left the key
    // out would pass the second check but not the first.
    for (const char* absent : {"workshop", "imagePath", "modifications", "recipe", "barcode"}) {
        EXPECT_TRUE(product.contains(QLatin1String(absent)));
        EXPECT_FALSE(product.value(QLatin1String(absent)).isValid()) << absent << ": null, not an empty value";
    }
    // The number type matters as much as the value, because it decides whether the database stores
    // an integer or a floating-point number.
    EXPECT_EQ(product.value("price").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(product.value("photo").toString(), QStringLiteral("📦"));

    const QVariantMap full = productToMap(fullProduct());
    EXPECT_EQ(full.value("modifications").metaType().id(), QMetaType::QVariantList);
    const QVariantMap recipeItem = full.value("recipe").toList().at(0).toMap();
    // Within one recipe line the ingredient id is an integer and the amounts are doubles.
    EXPECT_EQ(recipeItem.value("ingredientId").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(recipeItem.value("brutto").metaType().id(), QMetaType::Double);

    // Stock and limit are given as the whole numbers 3 and 1 and must still be written as doubles;
    // the cost per unit stays an integer.
    const QVariantMap ingredient = ingredientToMap(Ingredient{1, {}, {}, 3, 100, 1});
    EXPECT_EQ(ingredient.value("stock").metaType().id(), QMetaType::Double);
    EXPECT_EQ(ingredient.value("limit").metaType().id(), QMetaType::Double);
    EXPECT_EQ(ingredient.value("costPerUnit").metaType().id(), QMetaType::LongLong);

    // All three PIN keys are present even for an employee without any PIN. A writer that left out
    // the unused ones could leave old values standing in a merged document.
    EXPECT_EQ(employeeToMap(Employee{}).keys(), (QStringList{"active", "checks", "id", "lastLogin", "login", "name", "phone", "pin",
                                                            "pinHash", "pinSalt", "revenue", "role", "uid"}));
    EXPECT_EQ(clientToMap(Client{}).keys(), (QStringList{"address", "birthday", "bonus", "card", "comment", "debt", "email", "gender",
                                                        "group", "id", "name", "phone", "totalSpent"}));
    EXPECT_EQ(shiftToMap(Shift{}).keys(), (QStringList{"bonus", "card", "cash", "checks", "closedAt", "closedBy", "countedCash", "debt",
                                                      "debtRepaid", "expectedCash", "id", "openedAt", "openedBy", "openingCash", "profit",
                                                      "revenue"}));
    // Neither docId nor createdAt is among the keys: the first is the document's own name, and the
    // second is something receiptFromMap reads but receiptToMap does not write.
    EXPECT_EQ(receiptToMap(Receipt{}).keys(), (QStringList{"bonusEarned", "clientId", "id", "items", "payBonus", "payCard", "payCash",
                                                          "payDebt", "payment", "profit", "status", "stockConsumed", "sum", "time", "waiter"}));
    EXPECT_EQ(txToMap(TxItem{}).keys(), (QStringList{"account", "amount", "category", "comment", "date", "id", "type"}));
    EXPECT_EQ(tableToMap(RestTable{}).keys(), (QStringList{"hallId", "hourlyRate", "id", "name", "seats"}));
    EXPECT_EQ(supplyToMap(Supply{}).keys(), (QStringList{"date", "debt", "id", "items", "status", "storage", "sum", "supplier"}));

    const QVariantMap venue = cafeToMap(fullCafe());
    // The venue's id is missing here on purpose, and the three loyalty settings sit together in a
    // nested map instead of at the top level.
    EXPECT_EQ(venue.keys(), (QStringList{"address", "cashShiftsEnabled", "code", "currency", "loyalty", "name", "ownerUid", "serviceFeePct",
                                         "spot", "timezone"}));
    EXPECT_EQ(venue.value("loyalty").toMap(),
              (QVariantMap{{"earnPct", qint64(7)}, {"welcome", qint64(5000)}, {"maxPayPct", qint64(30)}}));
}

TEST(Serializers, EmployeeNeverWritesAPlainPinBesideAHash)
{
    Employee e = fullEmployee();
    // A record holding both forms at once. The writer has to drop the plain PIN, while hash and
    // salt go out unchanged.
    e.pin = QStringLiteral("1234");
    const QVariantMap written = employeeToMap(e);
    EXPECT_EQ(written.value("pin"), QVariant(QString()));
    EXPECT_EQ(written.value("pinHash"), QVariant(*e.pinHash));
    EXPECT_EQ(written.value("pinSalt"), QVariant(*e.pinSalt));

    e.pinHash = QString();  // an empty hash is no hash: the legacy PIN is kept
    EXPECT_EQ(employeeToMap(e).value("pin"), QVariant(QStringLiteral("1234")));

    Employee fresh;
    fresh.setPin(QStringLiteral("2580"));
    const QVariantMap stored = employeeToMap(fresh);
    EXPECT_EQ(stored.value("pin").toString(), QString());
    // The salt is 32 characters long and the hash 64, and both are stored as text.
    EXPECT_EQ(stored.value("pinSalt").toString().size(), 32);
    EXPECT_EQ(stored.value("pinHash").toString().size(), 64);
    const auto readBack = employeeFromMap(stored);
    ASSERT_TRUE(readBack);
    // The stored map alone must be enough to check a PIN, with nothing left over from the employee
    // that wrote it.
    EXPECT_TRUE(readBack->matchesPin(QStringLiteral("2580")));
}

TEST(Serializers, WritesBarcodeAsHeldAndReadsItTrimmed)
{
    Product p;
    p.barcode = QStringLiteral(" 123 ");
    // Trimming happens only on reading, so a padded barcode changes on its first round trip: " 123
    // " is written as it is and comes back as "123".
    EXPECT_EQ(productToMap(p).value("barcode"), QVariant(QStringLiteral(" 123 ")));
    EXPECT_EQ(productFromMap(productToMap(p))->barcode, QStringLiteral("123"));
    EXPECT_EQ(nonEmpty(QStringLiteral("\t 4780 \n")), QStringLiteral("4780"));
    // A text of blanks counts as no text at all, so a caller needs to test only for an empty
    // optional.
    EXPECT_EQ(nonEmpty(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(nonEmpty(std::nullopt), std::nullopt);
}

TEST(Serializers, ShiftTimesAreLocalIsoTextsWithMilliseconds)
{
    const QVariantMap written = shiftToMap(fullShift());
    // The text carries no offset, so it is read back as local time. A machine that is moved to
    // another time zone reads the same clock time as a different instant.
    EXPECT_EQ(written.value("openedAt"), QVariant(QStringLiteral("2024-03-10T08:59:30.125")));
    EXPECT_EQ(written.value("closedAt"), QVariant(QStringLiteral("2024-03-11T00:15:00.007")));

    Shift open = fullShift();
    open.closedAt.reset();
    // The value of closedAt is null rather than an empty text, although the reader takes both to
    // mean an open shift.
    EXPECT_FALSE(shiftToMap(open).value("closedAt").isValid());

    // A time given in UTC is written as the same instant in local time.
    Shift utc = fullShift();
    // At an offset of five hours, for example, 08:00 UTC is written as 13:00.
    utc.openedAt = QDateTime(QDate(2024, 3, 10), QTime(8, 0), QTimeZone::utc());
    const auto readBack = shiftFromMap(shiftToMap(utc));
    ASSERT_TRUE(readBack);
    EXPECT_EQ(readBack->openedAt, utc.openedAt);
    // QDateTime compares instants whatever their time zone, so the previous check would also pass
    // for a UTC value. The kind of time needs a check of its own.
    EXPECT_EQ(readBack->openedAt.timeSpec(), Qt::LocalTime);
}

namespace {

// One reader case: a document, the value a field reads as, or a failure.
struct LenientCase {
    const char* what;
    QVariantMap document;
    // Two kinds of "nothing" come out of this function: an empty optional means that the record
    // was refused, and an invalid QVariant inside it means that the record was read but the field
    // is empty.
    std::function<std::optional<QVariant>(const QVariantMap&)> read;
    QVariant expected;  // ignored when the conversion must fail
    // Defaults to false, so that rows which expect a value can leave it out.
    bool fails = false;
};

// Joins a reader and a getter into one function from document to field value. This hides the
// record type, so that rows about products, shifts or venues fit into the same table.
template <class Reader, class Getter>
std::function<std::optional<QVariant>(const QVariantMap&)> field(Reader reader, Getter getter)
{
    // Captured by value, because the returned function is kept and called after field has
    // returned.
    return [reader, getter](const QVariantMap& document) -> std::optional<QVariant> {
        const auto record = reader(document);
        if (!record) {
            // Checked in passing for every refused document in the table: a failure without a
            // message would leave nothing to log.
            EXPECT_FALSE(record.error().isEmpty());
            return std::nullopt;
        }
        return getter(*record);
    };
}

// Maps an empty optional to an invalid QVariant, which keeps "field not set" apart from the failed
// conversion that field reports.
template <class T>
QVariant optional(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A fixed current time that is passed to shiftFromMap, so that a shift "opened now" has a value
// the tests can compare with.
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0));

const auto productPrice = field(productFromMap, [](const Product& p) { return QVariant(p.price); });
const auto productBarcode = field(productFromMap, [](const Product& p) { return optional(p.barcode); });
const auto productId = field(productFromMap, [](const Product& p) { return QVariant(p.id); });
const auto productName = field(productFromMap, [](const Product& p) { return QVariant(p.name); });
// A missing recipe and an empty one both give an invalid QVariant here, so rows that use this
// getter cannot tell the two apart.
const auto productFirstIngredient = field(productFromMap, [](const Product& p) {
    return p.recipe && !p.recipe->isEmpty() ? QVariant(p.recipe->first().ingredientId) : QVariant();
});
// The size, not just a flag: an empty list reads as 0 and a missing one as an invalid QVariant,
// which is the difference the rows about null and empty modifications depend on.
const auto productModifications = field(productFromMap, [](const Product& p) {
    return p.modifications ? QVariant(qint64(p.modifications->size())) : QVariant();
});
const auto stock = field(ingredientFromMap, [](const Ingredient& i) { return QVariant(i.stock); });
const auto shiftOpenedAt = field([](const QVariantMap& m) { return shiftFromMap(m, kNow); }, [](const Shift& s) { return QVariant(s.openedAt); });
const auto shiftClosedAt = field([](const QVariantMap& m) { return shiftFromMap(m, kNow); }, [](const Shift& s) { return optional(s.closedAt); });
const auto receiptCreatedAt = field(receiptFromMap, [](const Receipt& r) { return optional(r.createdAt); });
const auto txCreatedAt = field(txFromMap, [](const TxItem& t) { return optional(t.createdAt); });
const auto receiptPayCash = field(receiptFromMap, [](const Receipt& r) { return optional(r.payCash); });
// Reports the number of entries only; their contents are covered by the round trip of the full
// receipt.
const auto receiptStock = field(receiptFromMap, [](const Receipt& r) {
    return r.stockConsumed ? QVariant(qint64(r.stockConsumed->size())) : QVariant();
});
const auto earnPct = field([](const QVariantMap& m) { return cafeFromMap(QStringLiteral("c"), m); }, [](const Cafe& c) { return QVariant(c.earnPct); });

// For a field used in a single row, with its getter written in place. The row's fails flag keeps
// its default, so the conversion must succeed.
template <class Reader, class Getter>
LenientCase whole(const char* what, QVariantMap document, Reader reader, Getter getter, QVariant expected)
{
    return {what, std::move(document), field(reader, getter), std::move(expected)};
}

// A row whose document must be refused. The expected value is a placeholder, and the getter only
// decides which reader runs.
LenientCase fails(const char* what, QVariantMap document, std::function<std::optional<QVariant>(const QVariantMap&)> read)
{
    return {what, std::move(document), std::move(read), QVariant(), true};
}

}  // namespace

// Missing and null keys take defaults, while a value of the wrong kind refuses the whole record,
// with few exceptions. The two shift times differ on purpose: an unreadable openedAt falls back to
// the current time, but an unreadable closedAt must fail, since treating it as empty would reopen
// a closed shift. createdAt differs by record too: as text it refuses a receipt, while a
// transaction reads with the field empty.
TEST(Serializers, ReadersAreLenientExactlyWhereDocumentsMayDiffer)
{
    // The smallest document that products, receipts and similar records accept, because they
    // insist on an id. Employees, shifts and venues do without, so their rows start from an empty
    // map.
    const QVariantMap id1{{"id", qint64(1)}};
    // Adds the given keys to a copy of id1, so each row shows only what is special about it and
    // id1 stays as it is for the next.
    auto with = [&](QVariantMap extra) {
        QVariantMap document = id1;
        document.insert(extra);
        return document;
    };
    // The value exceeds the range of a 32-bit int, and the loop below also compares types, so the
    // expected colour has to be a qint64.
    const qint64 defaultColor = 0xFF9C9A92;
    // Integers accept any number type and drop the fraction toward zero: 12.9 reads 12, -12.9
    // reads -12 and -0.5 reads 0. Whole or not, numbers must lie within ±2^53, so 2^53 passes and
    // 2^53 + 1 is refused, also for doubles such as stock. Database timestamps count microseconds
    // and round down to milliseconds: …123456 ends in 123 ms, and -1500 gives -2 ms, not -1. Local
    // dates must stay within the years 1 to 9999, which the rows with offsets of 14 hours overstep
    // by a few hours.
    const LenientCase cases[] = {
        // Missing or null keys take their defaults.
        whole("category without colour", id1, categoryFromMap, [](const Category& c) { return QVariant(c.color); }, defaultColor),
        whole("category with null hidden", with({{"hidden", nullValue()}}), categoryFromMap, [](const Category& c) { return QVariant(c.hidden); }, false),
        whole("category with invalid hidden", with({{"hidden", QVariant()}}), categoryFromMap, [](const Category& c) { return QVariant(c.hidden); }, false),
        whole("product without photo", id1, productFromMap, [](const Product& p) { return QVariant(p.photo); }, QStringLiteral("📦")),
        whole("product without type", id1, productFromMap, [](const Product& p) { return QVariant(p.type); }, QStringLiteral("product")),
        whole("ingredient without unit", id1, ingredientFromMap, [](const Ingredient& i) { return QVariant(i.unit); }, QStringLiteral("шт")),
        whole("table without seats", id1, tableFromMap, [](const RestTable& t) { return QVariant(t.seats); }, qint64(4)),
        whole("client group without type", id1, clientGroupFromMap, [](const ClientGroup& g) { return QVariant(g.type); }, QStringLiteral("скидочная")),
        whole("account without type", id1, accountFromMap, [](const Account& a) { return QVariant(a.type); }, QStringLiteral("Наличные")),
        whole("transaction without type", id1, txFromMap, [](const TxItem& t) { return QVariant(t.type); }, QStringLiteral("расход")),
        whole("employee without id", {}, employeeFromMap, [](const Employee& e) { return QVariant(e.id); }, qint64(0)),
        whole("employee without role", {}, employeeFromMap, [](const Employee& e) { return QVariant(e.role); }, QStringLiteral("Официант")),
        whole("employee without active", {}, employeeFromMap, [](const Employee& e) { return QVariant(e.active); }, true),
        whole("shift without id", {}, [](const QVariantMap& m) { return shiftFromMap(m); }, [](const Shift& s) { return QVariant(s.id); }, qint64(1)),
        whole("receipt without status", id1, receiptFromMap, [](const Receipt& r) { return QVariant(r.status); }, QStringLiteral("Закрыт")),
        whole("venue without loyalty: maxPayPct", {}, [](const QVariantMap& m) { return cafeFromMap(QStringLiteral("c"), m); },
              [](const Cafe& c) { return QVariant(c.maxPayPct); }, qint64(50)),
        whole("venue without cash shift switch", {}, [](const QVariantMap& m) { return cafeFromMap(QStringLiteral("c"), m); },
              [](const Cafe& c) { return QVariant(c.cashShiftsEnabled); }, true),
        whole("venue id comes from the caller", {}, [](const QVariantMap& m) { return cafeFromMap(QStringLiteral("abc"), m); },
              [](const Cafe& c) { return QVariant(c.cafeId); }, QStringLiteral("abc")),
        {"venue without loyalty: earnPct", {}, earnPct, qint64(5)},
        {"venue with null loyalty", {{"loyalty", nullValue()}}, earnPct, qint64(5)},
        {"venue with partial loyalty", {{"loyalty", QVariantMap{{"welcome", qint64(1)}}}}, earnPct, qint64(5)},
        {"venue loyalty as double", {{"loyalty", QVariantMap{{"earnPct", 7.9}}}}, earnPct, qint64(7)},
        {"receipt without payCash", id1, receiptPayCash, QVariant()},
        {"receipt with payCash 0", with({{"payCash", qint64(0)}}), receiptPayCash, qint64(0)},
        {"receipt without stockConsumed", id1, receiptStock, QVariant()},
        {"receipt with stockConsumed", with({{"stockConsumed", QVariantList{QVariantMap{{"id", qint64(2)}, {"amt", 0.5}}}}}), receiptStock, qint64(1)},
        {"unknown keys are ignored", with({{"colour", QStringLiteral("red")}, {"createdAt", QStringLiteral("x")}}), productId, qint64(1)},

        // Numbers: any kind for an integer, truncated toward zero.
        {"price 12.9", with({{"price", 12.9}}), productPrice, qint64(12)},
        {"price −12.9", with({{"price", -12.9}}), productPrice, qint64(-12)},
        {"price as int", with({{"price", 5}}), productPrice, qint64(5)},
        {"price as unsigned", with({{"price", 5u}}), productPrice, qint64(5)},
        {"price as float", with({{"price", 2.75f}}), productPrice, qint64(2)},
        {"price 2^53", with({{"price", kLargestSafeInteger}}), productPrice, kLargestSafeInteger},
        {"price −2^53 as double", with({{"price", -0x1p53}}), productPrice, -kLargestSafeInteger},
        {"stock −2^53", with({{"stock", -0x1p53}}), stock, -0x1p53},
        {"price −0.5", with({{"price", -0.5}}), productPrice, qint64(0)},
        {"id as double", {{"id", 7.0}}, productId, qint64(7)},
        {"recipe ingredient id 2.7", with({{"recipe", QVariantList{QVariantMap{{"ingredientId", 2.7}}}}}), productFirstIngredient, qint64(2)},
        {"stock 3 reads 3.0", with({{"stock", qint64(3)}}), stock, 3.0},
        {"stock 0.25", with({{"stock", 0.25}}), stock, 0.25},
        {"modifications null", with({{"modifications", nullValue()}}), productModifications, QVariant()},
        {"modifications empty", with({{"modifications", QVariantList()}}), productModifications, qint64(0)},

        // Texts.
        {"barcode of blanks", with({{"barcode", QStringLiteral("   ")}}), productBarcode, QVariant()},
        {"barcode with blanks around", with({{"barcode", QStringLiteral(" 4780 ")}}), productBarcode, QStringLiteral("4780")},
        {"name null", with({{"name", nullValue()}}), productName, QString()},

        // Times.
        {"shift opened at local ISO text", {{"openedAt", QStringLiteral("2024-03-10T08:00:00.000")}}, shiftOpenedAt, QDateTime(QDate(2024, 3, 10), QTime(8, 0))},
        {"shift opened without milliseconds", {{"openedAt", QStringLiteral("2024-03-10T08:00:00")}}, shiftOpenedAt, QDateTime(QDate(2024, 3, 10), QTime(8, 0))},
        {"shift opened with microseconds", {{"openedAt", QStringLiteral("2024-03-10T08:00:00.123456")}}, shiftOpenedAt, QDateTime(QDate(2024, 3, 10), QTime(8, 0, 0, 123))},
        {"shift opened at UTC ISO text", {{"openedAt", QStringLiteral("2024-03-10T08:00:00Z")}}, shiftOpenedAt,
         QDateTime(QDate(2024, 3, 10), QTime(8, 0), QTimeZone::utc()).toLocalTime()},
        {"shift without openedAt opened now", {}, shiftOpenedAt, kNow},
        {"shift with unparsable openedAt opened now", {{"openedAt", QStringLiteral("вчера")}}, shiftOpenedAt, kNow},
        {"shift with empty closedAt is open", {{"closedAt", QString()}}, shiftClosedAt, QVariant()},
        {"shift with null closedAt is open", {{"closedAt", nullValue()}}, shiftClosedAt, QVariant()},
        {"shift opened before year 1 in local time opened now", {{"openedAt", QStringLiteral("0001-01-01T00:00:00+14:00")}}, shiftOpenedAt, kNow},
        {"receipt createdAt as database timestamp", with({{"createdAt", QVariant::fromValue(firestore::Timestamp{1709971200123456})}}), receiptCreatedAt,
         QDateTime(QDate(2024, 3, 9), QTime(8, 0, 0, 123), QTimeZone::utc()).toLocalTime()},
        {"receipt createdAt before 1970", with({{"createdAt", QVariant::fromValue(firestore::Timestamp{-1500})}}), receiptCreatedAt,
         QDateTime::fromMSecsSinceEpoch(-2, QTimeZone::utc()).toLocalTime()},
        {"receipt createdAt as QDateTime", with({{"createdAt", QDateTime(QDate(2024, 3, 9), QTime(8, 0), QTimeZone::utc())}}), receiptCreatedAt,
         QDateTime(QDate(2024, 3, 9), QTime(8, 0), QTimeZone::utc()).toLocalTime()},
        {"receipt without createdAt", id1, receiptCreatedAt, QVariant()},
        {"transaction createdAt as database timestamp", with({{"createdAt", QVariant::fromValue(firestore::Timestamp{1709971200123456})}}), txCreatedAt,
         QDateTime(QDate(2024, 3, 9), QTime(8, 0, 0, 123), QTimeZone::utc()).toLocalTime()},
        {"transaction without createdAt", id1, txCreatedAt, QVariant()},
        {"transaction createdAt as text is left to the date text", with({{"createdAt", QStringLiteral("2024-03-09")}}), txCreatedAt, QVariant()},

        // Failures: no partly filled record.
        fails("product without id", {}, productId),
        fails("product with null id", {{"id", nullValue()}}, productId),
        fails("product id as text", {{"id", QStringLiteral("7")}}, productId),
        fails("price as text", with({{"price", QStringLiteral("12")}}), productPrice),
        fails("price as flag", with({{"price", true}}), productPrice),
        fails("price as timestamp", with({{"price", QVariant::fromValue(firestore::Timestamp{1})}}), productPrice),
        fails("price 1e300", with({{"price", 1e300}}), productPrice),
        fails("price 2^63", with({{"price", 0x1p63}}), productPrice),
        // Beyond what a JavaScript peer holds exactly: sums of such amounts would wrap.
        fails("price 2^53 + 1", with({{"price", kLargestSafeInteger + 1}}), productPrice),
        fails("price INT64_MAX", with({{"price", std::numeric_limits<qint64>::max()}}), productPrice),
        fails("price INT64_MIN", with({{"price", std::numeric_limits<qint64>::min()}}), productPrice),
        fails("price largest double below 2^63", with({{"price", 9223372036854774784.0}}), productPrice),
        fails("price 2^53 + 1 as unsigned", with({{"price", QVariant::fromValue(quint64(kLargestSafeInteger) + 1)}}), productPrice),
        fails("stock 2^54", with({{"stock", 0x1p54}}), stock),
        fails("stock 2^54 as integer", with({{"stock", qint64(1) << 54}}), stock),
        fails("receipt sum INT64_MAX", with({{"sum", std::numeric_limits<qint64>::max()}}), receiptPayCash),
        fails("price below −2^63", with({{"price", -0x1p64}}), productPrice),
        fails("price NaN", with({{"price", std::numeric_limits<double>::quiet_NaN()}}), productPrice),
        fails("price infinite", with({{"price", -std::numeric_limits<double>::infinity()}}), productPrice),
        fails("price beyond qint64 as unsigned", with({{"price", QVariant::fromValue(quint64(1) << 63)}}), productPrice),
        fails("name as number", with({{"name", qint64(5)}}), productName),
        fails("name as bytes", with({{"name", QByteArray("x")}}), productName),
        fails("noDiscount as text", with({{"noDiscount", QStringLiteral("true")}}), productId),
        fails("modifications as map", with({{"modifications", QVariantMap{}}}), productModifications),
        fails("modification not a map", with({{"modifications", QVariantList{QStringLiteral("Большой")}}}), productModifications),
        fails("modification name as number", with({{"modifications", QVariantList{QVariantMap{{"name", qint64(1)}}}}}), productModifications),
        fails("recipe line without ingredient", with({{"recipe", QVariantList{QVariantMap{{"brutto", 10.0}}}}}), productFirstIngredient),
        fails("recipe brutto as text", with({{"recipe", QVariantList{QVariantMap{{"ingredientId", qint64(1)}, {"brutto", QStringLiteral("10")}}}}}), productFirstIngredient),
        fails("stock NaN", with({{"stock", std::numeric_limits<double>::quiet_NaN()}}), stock),
        fails("stock infinite", with({{"stock", std::numeric_limits<double>::infinity()}}), stock),
        fails("stock as text", with({{"stock", QStringLiteral("3")}}), stock),
        fails("shift openedAt as number", {{"openedAt", qint64(1)}}, shiftOpenedAt),
        // A closing time that cannot be read never makes a closed shift the open one.
        fails("shift with unparsable closedAt", {{"closedAt", QStringLiteral("not a date")}}, shiftClosedAt),
        fails("shift closed past year 9999 in local time", {{"closedAt", QStringLiteral("9999-12-31T23:59:59.999-14:00")}}, shiftClosedAt),
        fails("employee active as text", {{"active", QStringLiteral("yes")}},
              field(employeeFromMap, [](const Employee& e) { return QVariant(e.active); })),
        fails("receipt stockConsumed element not a map", with({{"stockConsumed", QVariantList{qint64(4)}}}), receiptStock),
        fails("receipt stockConsumed as map", with({{"stockConsumed", QVariantMap{}}}), receiptStock),
        fails("receipt payCash as text", with({{"payCash", QStringLiteral("0")}}), receiptPayCash),
        fails("receipt createdAt as text", with({{"createdAt", QStringLiteral("2024-03-09")}}), receiptCreatedAt),
        fails("venue loyalty as text", {{"loyalty", QStringLiteral("5")}}, earnPct),
        fails("venue loyalty value as text", {{"loyalty", QVariantMap{{"earnPct", QStringLiteral("5")}}}}, earnPct),
    };
    for (const LenientCase& c : cases) {
        const std::optional<QVariant> value = c.read(c.document);
        // A refused document must give no value at all; a default in its place would hide the
        // damage from the caller.
        if (c.fails) {
            EXPECT_FALSE(value.has_value()) << c.what;
        } else {
            // Fatal, unlike the other checks, because the lines after it dereference value. The
            // first such failure ends the test, and later rows do not run.
            ASSERT_TRUE(value.has_value()) << c.what;
            EXPECT_EQ(*value, c.expected) << c.what << ": read " << value->toString().toStdString();
            // QVariant's equality converts between number types, so 3 and 3.0 would count as
            // equal. Comparing the types separately shows that an integer field really came back
            // as qint64 and a stock as double.
            EXPECT_EQ(value->metaType(), c.expected.metaType()) << c.what;
        }
    }
}

TEST(Serializers, AFailedReadNamesTheRecordAndKey)
{
    // The id is valid, so that price is the only reason for the failure and must be the key that
    // is named.
    const auto product = productFromMap({{"id", qint64(1)}, {"price", QStringLiteral("12")}});
    ASSERT_FALSE(product);
    EXPECT_TRUE(product.error().contains(QStringLiteral("product"))) << product.error().toStdString();
    // The key is expected in double quotes, which tells it apart from the same word elsewhere in
    // the message.
    EXPECT_TRUE(product.error().contains(QStringLiteral("\"price\""))) << product.error().toStdString();

    // The fault lies one level down, in a recipe line without its ingredient. The message must
    // name that inner key, as "recipe" alone would not say what is wrong with the line.
    const auto nested = productFromMap({{"id", qint64(1)}, {"recipe", QVariantList{QVariantMap{}}}});
    ASSERT_FALSE(nested);
    EXPECT_TRUE(nested.error().contains(QStringLiteral("ingredientId"))) << nested.error().toStdString();
}
