// The repository's writes: skipped while unbound, generated document ids, the sale batch and
// the registration of a venue, read back from the embedded store.
#include "state_fixture.h"
#include "test_records.h"

#include "app/data/serializers.h"
#include "app/utils/pin_hash.h"
#include "cloud/storage/embedded_file_storage.h"

#include <QFile>
#include <QFileInfo>

using testsupport::runTask;

namespace {

// bindVenue() spells the same id out in its own path, so the two must change together or
// venuePath() reads beside the bound venue.
const char* kVenue = "cafeA";

// Turns a path inside the venue into a full one: "clients/3" becomes "cafes/cafeA/clients/3". Both
// markers are filled in one call, so a percent sign in the rest is not taken for a marker.
QString venuePath(const QString& rest)
{
    return QStringLiteral("cafes/%1/%2").arg(kVenue, rest);
}

}  // namespace

class RepositoryWritesTest : public StateFixture {
protected:
    // The venue document is stored first, so the binding starts from a venue that exists. A failed
    // ASSERT in put() or bind() leaves that helper but not the calling test, which goes on with
    // the failure recorded.
    void bindVenue()
    {
        put(QStringLiteral("cafes/cafeA"), {{"code", "123456"}});
        bind(kVenue);
    }
};

// No bindVenue() here: the state is as SetUp() made it. Each call must still finish and report
// success, so callers need no special case before a venue is chosen.
TEST_F(RepositoryWritesTest, UnboundWritesCompleteWithoutWriting)
{
    FirestoreRepository& repo = state->repo();
    auto error = runTask(repo.saveCategory(Category{1, QStringLiteral("C"), 0, false}));
    ASSERT_TRUE(error && error->ok());
    TxItem tx;
    error = runTask(repo.saveTransaction(tx));
    ASSERT_TRUE(error && error->ok());
    // The id is written into the caller's record, so an empty docId shows that the unbound call
    // left before generating one.
    EXPECT_FALSE(tx.docId.has_value());
    Receipt receipt;
    error = runTask(repo.completePayment(0, 0, 0, 100, std::nullopt, 0, std::nullopt, receipt, {}));
    ASSERT_TRUE(error && error->ok());
    EXPECT_FALSE(receipt.docId.has_value());
    auto url = runTask(repo.uploadImageBytes(QByteArray("jpeg")));
    ASSERT_TRUE(url.has_value());
    // Two optionals are nested here: the outer one tells whether the task finished, the inner one
    // whether there is a picture path. Unbound means finished, but with no path.
    EXPECT_FALSE(url->has_value());
    error = runTask(repo.createEmployee("l", "n", "p", "", "1234", "Официант"));
    ASSERT_TRUE(error && error->ok());
    EXPECT_TRUE(documentIds(QStringLiteral("cafes")).isEmpty());
}

// Two pictures uploaded at the same microsecond (two registers, or a fast second tap) never
// overwrite each other.
TEST_F(RepositoryWritesTest, PhotoUploadsGetNamesThatCannotCollide)
{
    // The state built by the fixture has no file storage, so this test replaces it with one that
    // has. The new state does not inherit the clock set by makeState(), hence the second
    // setMicroClock(), without which the name check below would have no known number to compare
    // with.
    EmbeddedFileStorage files(dir.filePath(QStringLiteral("storage")));
    PlatformServices services;
    services.documents = store.get();
    services.files = &files;
    state = std::make_unique<AppState>(services);
    state->setMicroClock([this] { return micros; });
    bindVenue();
    // The clock stands still between the two uploads, so both names begin with the same number and
    // must differ in what follows the dash.
    const auto first = runTask(state->repo().uploadImageBytes(QByteArray("first")));
    const auto second = runTask(state->repo().uploadImageBytes(QByteArray("second")));
    ASSERT_TRUE(first && *first && second && *second);
    EXPECT_NE(**first, **second);
    for (const QString& path : {**first, **second}) {
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QString::number(micros) + "-")) << path.toStdString();
        EXPECT_TRUE(path.contains("/cafes/cafeA/products/")) << path.toStdString();
    }
    // Different names alone would not prove that the data survived, so the first file is read
    // after the second upload.
    QFile stored(**first);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("first"));
}

// saveTransaction() takes the record by reference and fills in docId. The second save finds that
// id and updates the same document, where a fresh id would leave two transactions for one
// operation.
TEST_F(RepositoryWritesTest, GeneratedIdIsStoredBeforeTheWriteAndReused)
{
    bindVenue();
    TxItem tx;
    tx.id = 1;
    tx.amount = 500;
    auto error = runTask(state->repo().saveTransaction(tx));
    ASSERT_TRUE(error && error->ok());
    ASSERT_TRUE(tx.docId.has_value());
    // Twenty characters is the length of Firestore's own automatic ids.
    EXPECT_EQ(tx.docId->size(), 20);
    tx.amount = 700;
    runTask(state->repo().saveTransaction(tx));
    // One id in the collection after two saves proves the reuse, and the amount of 700 proves that
    // the second save reached the store.
    EXPECT_EQ(documentIds(venuePath("transactions")), QStringList({*tx.docId}));
    const QVariantMap stored = read(venuePath("transactions/" + *tx.docId));
    EXPECT_EQ(stored.value("amount").toLongLong(), 700);
    // The test sets no time on the record, so the write has to supply it, and as a timestamp
    // value, not as text or a number.
    EXPECT_TRUE(stored.value("createdAt").canConvert<firestore::Timestamp>());
}

TEST_F(RepositoryWritesTest, CounterAdjustmentsWriteOnlyTheirKeys)
{
    bindVenue();
    FirestoreRepository& repo = state->repo();
    // With every difference zero the client gets no document at all, not one full of zeros.
    runTask(repo.adjustClient(3, 0, 0, 0));
    EXPECT_FALSE(exists(venuePath("clients/3")));
    runTask(repo.adjustClient(3, 0, -200, 0));
    // Comparing the whole map also proves that the keys of the zero differences are absent. The
    // client had no document, so the debt starts from nothing and becomes -200.
    EXPECT_EQ(read(venuePath("clients/3")), QVariantMap({{"debt", qint64(-200)}}));

    // Unlike the client counters, a shift gets all seven of its keys even where the difference is
    // zero. The negative check count takes one check back.
    runTask(repo.addShiftSale(2, 0, 0, 0, 0, 0, 0, -1));
    const QVariantMap shift = read(venuePath("shifts/2"));
    EXPECT_EQ(shift.size(), 7);
    EXPECT_EQ(shift.value("checks").toLongLong(), -1);
    EXPECT_EQ(shift.value("revenue").toLongLong(), 0);

    runToEnd(repo.adjustEmployeeStats(QStringLiteral("nobody"), -100, -1));  // logs, writes nothing
    EXPECT_FALSE(exists(venuePath("employees/nobody")));

    // Changing the status of a receipt that is not stored must report NotFound, so the caller
    // learns of it and no stub document appears.
    auto error = runTask(repo.updateReceiptStatus(QStringLiteral("missing")));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, firestore::ErrorCode::NotFound);
}

// --- The sale batch ------------------------------------------------------------------------

struct BatchCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Placed in the state before the sale. The cash and card accounts are looked up in this list.
    QList<Account> accounts;
    // completePayment() takes card before cash, the reverse of the order here. Both are plain
    // integers, so a swap would compile.
    qint64 cash;
    qint64 card;
    // Empty means a sale without a client; an id missing from the state's clients must be skipped
    // without failing the sale.
    std::optional<qint64> clientId;
    std::optional<QString> cashierUid;
    // The client's bonus changes by earned minus paid, and an equal pair leaves the key out.
    qint64 bonusEarned;
    qint64 bonusPaid;
    qint64 debt;
    // May name one ingredient several times; the amounts then add up in one document.
    QList<StockConsumption> consumption;
    // Expected stored documents (path under the venue → fields); absent paths must not exist.
    QMap<QString, QVariantMap> expected;
    QStringList absent;
};

// Deriving from the plain fixture gives the table cases bindVenue() and the store helpers.
class SaleBatchTest : public RepositoryWritesTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(SaleBatchTest, WritesTheReceiptWithItsCounters)
{
    const BatchCase& c = GetParam();
    bindVenue();
    // The lists are filled in memory after the binding, and no matching documents are stored. The
    // batch therefore decides from these lists whom it knows: "u1", client 7 and ingredients 1 and
    // 2 get counters, others are skipped.
    state->accounts = c.accounts;
    Employee cashier;
    cashier.name = QStringLiteral("Kassir");
    cashier.uid = QStringLiteral("u1");
    state->employees = {cashier};
    state->clients = {makeClient(7, QStringLiteral("Mijoz"))};
    state->ingredients = {makeIngredient(1, QStringLiteral("Un")), makeIngredient(2, QStringLiteral("Suv"))};

    Receipt receipt;
    receipt.id = 12;
    receipt.sum = 50000;
    receipt.payment = QStringLiteral("Наличные");
    auto error = runTask(state->repo().completePayment(c.bonusEarned, c.bonusPaid, c.card, c.cash, c.clientId, c.debt,
                                                       c.cashierUid, receipt, c.consumption));
    ASSERT_TRUE(error && error->ok()) << error->toString().toStdString();
    ASSERT_TRUE(receipt.docId.has_value());
    const QVariantMap stored = read(venuePath("receipts/" + *receipt.docId));
    EXPECT_EQ(stored.value("sum").toLongLong(), 50000);
    EXPECT_TRUE(stored.value("createdAt").canConvert<firestore::Timestamp>());

    // Values are compared as doubles with a small tolerance because stock is fractional. The size
    // check then catches extra fields, and also a missing document, which reads as an empty map.
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
        const QVariantMap doc = read(venuePath(it.key()));
        for (auto field = it.value().begin(); field != it.value().end(); ++field)
            EXPECT_NEAR(doc.value(field.key()).toDouble(), field.value().toDouble(), 1e-9)
                << it.key().toStdString() << "." << field.key().toStdString();
        EXPECT_EQ(doc.size(), it.value().size()) << it.key().toStdString();
    }
    for (const QString& path : c.absent)
        EXPECT_FALSE(exists(venuePath(path))) << path.toStdString();
}

namespace {

// In the cases below cash lands in account 1 of this list and card money in account 2.
const QList<Account> kStandardAccounts = VenueRecords::defaultAccounts();
// The cash box is not the account with id 1.
const QList<Account> kMovedCashBox = {Account{1, QStringLiteral("Seyf"), QStringLiteral("Наличные"), 0},
                                      Account{5, QStringLiteral("Денежный ящик"), QStringLiteral("Наличные"), 0},
                                      Account{6, QStringLiteral("Расчетный счет"), QStringLiteral("Безналичный счет"), 0}};

}  // namespace

// In the first case 30000 cash and 20000 card give the cashier a revenue of 50000 and one check,
// the client gets 2500 - 1000 = 1500 bonus, and ingredient 1 loses 0.3 + 0.2 = 0.5. Stock goes
// below zero because no stock document existed. With the moved cash box, account 1 has the same
// type as the box, so only the name can pick account 5. In the last case totalSpent is 50000
// although cash and card are both zero, since the sale went on debt.
INSTANTIATE_TEST_SUITE_P(
    Table, SaleBatchTest,
    ::testing::Values(
        BatchCase{"cash_and_card_with_cashier_client_and_stock",
                  kStandardAccounts, 30000, 20000, 7, QStringLiteral("u1"), 2500, 1000, 0,
                  {StockConsumption{0.3, 1}, StockConsumption{0.2, 1}, StockConsumption{2, 2}},
                  {{"accounts/1", {{"balance", 30000}}},
                   {"accounts/2", {{"balance", 20000}}},
                   {"employees/u1", {{"revenue", 50000}, {"checks", 1}}},
                   {"clients/7", {{"totalSpent", 50000}, {"bonus", 1500}}},
                   {"ingredients/1", {{"stock", -0.5}}},
                   {"ingredients/2", {{"stock", -2.0}}}},
                  {}},
        BatchCase{"card_only_writes_no_cash", kStandardAccounts, 0, 50000, std::nullopt, std::nullopt, 0, 0, 0, {},
                  {{"accounts/2", {{"balance", 50000}}}}, {"accounts/1", "employees/u1", "clients/7"}},
        BatchCase{"cash_goes_to_the_cash_box_by_name", kMovedCashBox, 50000, 0, std::nullopt, std::nullopt, 0, 0, 0,
                  {}, {{"accounts/5", {{"balance", 50000}}}}, {"accounts/1", "accounts/6"}},
        BatchCase{"no_cash_box_no_cash_write",
                  {Account{2, QStringLiteral("Расчетный счет"), QStringLiteral("Безналичный счет"), 0}}, 50000, 0,
                  std::nullopt, std::nullopt, 0, 0, 0, {}, {}, {"accounts/1", "accounts/2"}},
        BatchCase{"unknown_cashier_client_and_ingredient_are_skipped", kStandardAccounts, 0, 0, 99,
                  QStringLiteral("stranger"), 0, 0, 0, {StockConsumption{1, 42}}, {},
                  {"accounts/1", "accounts/2", "clients/99", "employees/stranger", "ingredients/42"}},
        BatchCase{"equal_bonus_writes_no_bonus_and_debt_is_written", kStandardAccounts, 0, 0, 7, std::nullopt, 500,
                  500, 50000, {}, {{"clients/7", {{"totalSpent", 50000}, {"debt", 50000}}}}, {"accounts/1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepositoryWritesTest, RefusedSaleBatchWritesNothingOfIt)
{
    bindVenue();
    Receipt receipt;
    receipt.id = 1;
    // A preset docId is reused, so the slash would reach the path and split it into one segment
    // too many for a document.
    receipt.docId = QStringLiteral("bad/id");  // not a document id: the whole batch is refused
    auto error = runTask(state->repo().completePayment(0, 0, 0, 100, std::nullopt, 0, std::nullopt, receipt, {}));
    ASSERT_TRUE(error.has_value());
    // The check above shows that the task finished; this one shows that it finished with a
    // refusal.
    EXPECT_FALSE(error->ok());
    EXPECT_FALSE(exists(venuePath("accounts/1")));
}

// Registration runs on a state with no venue bound, so it has to write outside the binding that
// the other writes depend on.
TEST_F(RepositoryWritesTest, ProvisionWritesOwnerVenueEmployeeStartingRecordsAndCode)
{
    auto result = runTask(state->repo().provisionOwnerAndCafe(QStringLiteral("Bahor"), QStringLiteral("o@x.uz"),
                                                              QStringLiteral("Olim"), QStringLiteral("1234"),
                                                              QStringLiteral("u9")));
    ASSERT_TRUE(result && result->ok()) << result->error.toString().toStdString();
    // The id of the new venue is generated, so the paths below are built from it and not with
    // venuePath().
    const QString venue = result->value;
    EXPECT_EQ(venue.size(), 20);
    const QVariantMap owner = read("owners/u9");
    EXPECT_EQ(owner.value("cafeId").toString(), venue);
    EXPECT_EQ(owner.value("email").toString(), "o@x.uz");

    const QVariantMap cafe = read("cafes/" + venue);
    EXPECT_EQ(cafe.value("name").toString(), "Bahor");
    // The spot is derived from the venue's name by adding a fixed ending.
    EXPECT_EQ(cafe.value("spot").toString(), "Bahor — Центр");
    EXPECT_EQ(cafe.value("ownerUid").toString(), "u9");
    const QString code = cafe.value("code").toString();
    ASSERT_EQ(code.size(), 6);
    // The code is stored twice, in the venue and as the id of a document pointing back to it, so a
    // venue can be found from its code by one read. The two must agree.
    EXPECT_EQ(read("cafeCodes/" + code).value("cafeId").toString(), venue);

    // The owner's employee record is keyed by the same uid as the owner document.
    auto employee = employeeFromMap(read("cafes/" + venue + "/employees/u9"));
    ASSERT_TRUE(employee);
    EXPECT_EQ(employee->id, 1);
    EXPECT_EQ(employee->role, "Владелец");
    EXPECT_TRUE(employee->pin.isEmpty());
    ASSERT_TRUE(employee->pinSalt && employee->pinHash);
    // The salt is read back and the hash computed again, so the check holds for whatever salt was
    // chosen. The PIN itself must be left blank in the record.
    EXPECT_EQ(*employee->pinHash, hashPin(*employee->pinSalt, QStringLiteral("1234")));

    const QString base = "cafes/" + venue + "/";
    // The lists are compared in the order the store returns them, so both the set of ids and their
    // order count.
    EXPECT_EQ(documentIds(base + "accounts"), QStringList({"1", "2"}));
    EXPECT_EQ(documentIds(base + "clientGroups"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(documentIds(base + "tables"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(read(base + "tables/3").value("name").toString(), "Стол 3");
    EXPECT_EQ(read(base + "storages/1").value("name").toString(), "Основной склад");
    EXPECT_EQ(read(base + "halls/1").value("name").toString(), "Основной зал");
}
