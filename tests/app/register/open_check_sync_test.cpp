// Open checks shared through the venue's "openChecks" documents, on a real embedded store.
#include "tests/app/register/kassa_fixture.h"

#include "app/register/open_check_codec.h"

namespace {

// The real store, refusing the writes under a path prefix while `refusing` is set, the way the
// server refuses a write (nothing of it stays).
class RefusingStore : public firestore::DocumentStore {
public:
    explicit RefusingStore(firestore::DocumentStore& inner) : _inner(inner) {}

    QCoro::Task<firestore::Result<firestore::DocumentSnapshot>> getDocument(QString path) override
    {
        return _inner.getDocument(path);
    }
    QCoro::Task<firestore::Result<firestore::QuerySnapshot>> runQuery(firestore::QuerySpec query) override
    {
        return _inner.runQuery(query);
    }
    // One matching path refuses the whole batch before anything reaches the inner store, so writes
    // to other paths in the same batch are lost with it. The match is by contains(), so the part
    // may stand anywhere in the path. Reads and listeners pass straight through.
    QCoro::Task<firestore::Error> commit(QList<firestore::Write> writes) override
    {
        for (const firestore::Write& write : writes)
            if (refusing && write.path.contains(refusedPart))
                return refused();
        return _inner.commit(writes);
    }
    firestore::ListenerRegistration listenDocument(QString path, firestore::DocumentCallback callback) override
    {
        return _inner.listenDocument(path, callback);
    }
    firestore::ListenerRegistration listenQuery(firestore::QuerySpec query, firestore::QueryCallback callback) override
    {
        return _inner.listenQuery(query, callback);
    }

    bool refusing = false;
    QString refusedPart = QStringLiteral("/openChecks/");

private:
    // A coroutine, so the refusal reaches the caller as a task to await, in the same shape as the
    // answer of a real commit.
    static QCoro::Task<firestore::Error> refused()
    {
        co_return firestore::Error{firestore::ErrorCode::PermissionDenied, QStringLiteral("refused by the test")};
    }

    // Held by reference and not owned: the wrapped store has to outlive this object.
    firestore::DocumentStore& _inner;
};

class SyncTest : public KassaFixture {
protected:
    // Binding comes before any test makes its controller, as open checks are saved and merged only
    // for a bound venue.
    void SetUp() override
    {
        KassaFixture::SetUp();
        bind();
    }

    QMap<QString, QVariantMap> openChecks() { return venueCollection("openChecks"); }

    // A document as another register writes it.
    QVariantMap foreignDoc(qint64 number, const QList<QVariantMap>& lines, qint64 rev = 1) const
    {
        QVariantList stored;
        for (const QVariantMap& line : lines)
            stored.append(line);
        // The device name differs from the state's own deviceId, which is what marks the document
        // as another register's. A test that wants a copy of its own write replaces this field.
        return {{"number", number},
                {"orderType", "В заведении"},
                {"hallId", QVariant()},
                {"tableId", QVariant()},
                {"guests", 0},
                {"openedAtIso", "2024-05-15T12:00:00.000"},
                {"seatedAtIso", QVariant()},
                {"clientId", QVariant()},
                {"comment", QVariant()},
                {"lines", stored},
                {"rev", rev},
                {"device", "other-register"}};
    }

    // With an empty lineId the field is left out entirely, as in documents from a writer that
    // keeps no line ids.
    static QVariantMap storedLine(qint64 productId, const QString& name, qint64 price, double qty,
                                  const QString& lineId = QString())
    {
        QVariantMap line{{"productId", productId}, {"name", name},       {"price", price},
                         {"cost", 0},              {"qty", qty},         {"modification", QVariant()},
                         {"comment", QVariant()}};
        if (!lineId.isEmpty())
            line.insert("lineId", lineId);
        return line;
    }

    // Writes past the controller, so the controller learns of the document only through its
    // snapshot; tests have to settle or wait before looking at the result.
    void putOpenCheck(const QString& key, const QVariantMap& doc) { put("cafes/cafeA/openChecks/" + key, doc); }
};

TEST_F(SyncTest, AnEmptyCheckGetsNoDocumentUntilItsFirstLine)
{
    KassaController& kassa = makeController();
    kassa.newCheck();
    // Adding an empty check does start the timer, and the save does run; it just finds nothing
    // worth a document.
    ASSERT_TRUE(timerOf().fire());
    settle();
    EXPECT_TRUE(openChecks().isEmpty());

    kassa.addProduct(makeProduct(1, "Плов", 45000, 20000));
    EXPECT_TRUE(timerOf().isPending());
    EXPECT_TRUE(openChecks().isEmpty());  // nothing before the timer
    ASSERT_TRUE(timerOf().fire());
    const auto docs = openChecks();
    ASSERT_EQ(docs.size(), 1);
    // Read after the save, because the key is first set there. The document is then looked up by
    // that key.
    const CheckDoc& check = kassa.activeCheck();
    ASSERT_TRUE(check.key.has_value());
    const QVariantMap doc = docs.value(*check.key);
    EXPECT_EQ(doc.value("rev").toLongLong(), 1);
    EXPECT_EQ(check.rev, 1);
    EXPECT_EQ(doc.value("device").toString(), state->deviceId);
    // Number 2 is the check from newCheck(); the first one is still empty and has no document.
    EXPECT_EQ(doc.value("number").toLongLong(), 2);
    EXPECT_EQ(doc.value("orderType").toString(), "В заведении");
    EXPECT_EQ(doc.value("openedAtIso").toString(), "2024-05-15T14:30:00.000");
    EXPECT_TRUE(doc.value("updatedAt").isValid());
    const QVariantList lines = doc.value("lines").toList();
    ASSERT_EQ(lines.size(), 1);
    const QVariantMap line = lines.first().toMap();
    EXPECT_EQ(line.value("productId").toLongLong(), 1);
    EXPECT_EQ(line.value("name").toString(), "Плов");
    EXPECT_EQ(line.value("price").toLongLong(), 45000);
    EXPECT_EQ(line.value("cost").toLongLong(), 20000);
    EXPECT_DOUBLE_EQ(line.value("qty").toDouble(), 1.0);
    EXPECT_EQ(line.value("lineId").toString(), check.lines.first().lineId);
}

TEST_F(SyncTest, FiveQuickEditsMakeOneWrite)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().fire());
    const QString key = *kassa.activeCheck().key;
    const QString line = kassa.activeCheck().lines.first().lineId;

    // Earlier edits have already started the timer, so the test compares the difference and not
    // the total.
    const int startsBefore = timerOf().starts;
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    kassa.addProduct(makeProduct(2, "Чай", 5000));
    kassa.changeQty(line, 0.5);
    kassa.setLineComment(line, "острый");
    kassa.activeCheck().comment = "у окна";
    // The direct assignment above sends no signal, so this call is what restarts the timer for the
    // comment. It is the fifth of the five starts.
    kassa.notifyListeners();
    EXPECT_EQ(timerOf().starts - startsBefore, 5);  // each edit restarted the one countdown
    ASSERT_TRUE(timerOf().fire());
    // A start replaces the pending call instead of adding one, so after one run nothing is left.
    EXPECT_FALSE(timerOf().fire());

    QVariantMap doc = openChecks().value(key);
    EXPECT_EQ(doc.value("rev").toLongLong(), 2);
    EXPECT_EQ(doc.value("comment").toString(), "у окна");
    // The starting 1, plus 1 from adding the product again, plus 0.5 gives 2.5. The revision went
    // from 1 to 2, so all the edits went out in one write.
    EXPECT_DOUBLE_EQ(doc.value("lines").toList().first().toMap().value("qty").toDouble(), 2.5);

    // A notification without a change writes nothing.
    kassa.switchCheck(0);
    ASSERT_TRUE(timerOf().fire());
    // The save ran but found the content equal to what was last written, so the revision stays at
    // 2.
    EXPECT_EQ(openChecks().value(key).value("rev").toLongLong(), 2);
}

TEST_F(SyncTest, AnEmptiedCheckLosesItsDocumentAndComesBackUnderANewKey)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().fire());
    const QString firstKey = *kassa.activeCheck().key;

    kassa.removeLine(kassa.activeCheck().lines.first().lineId);
    ASSERT_TRUE(timerOf().fire());
    EXPECT_TRUE(openChecks().isEmpty());
    // Key and revision are reset together with the deletion; a check without a key counts as not
    // stored.
    EXPECT_FALSE(kassa.activeCheck().key.has_value());
    EXPECT_EQ(kassa.activeCheck().rev, 0);

    kassa.addProduct(makeProduct(2, "Чай", 5000));
    ASSERT_TRUE(timerOf().fire());
    const auto docs = openChecks();
    ASSERT_EQ(docs.size(), 1);
    // The deleted key must not be used again: the register ignores documents under keys it has
    // deleted, so a check that returned under the old one would be ignored too.
    EXPECT_NE(docs.firstKey(), firstKey);
    EXPECT_EQ(docs.first().value("rev").toLongLong(), 1);
    // Lets the snapshots of the deletion and the new document arrive; neither may remove the local
    // check or add a second one.
    settle();
    EXPECT_EQ(kassa.checks().size(), 1);
}

TEST_F(SyncTest, ATableAloneKeepsTheCheckWorthKeeping)
{
    KassaController& kassa = makeController();
    // No product is added: the table alone is enough for the check to get a document, so an
    // occupied table is shared before the first order.
    kassa.openTable(2, 1, 5);
    ASSERT_TRUE(timerOf().fire());
    const auto docs = openChecks();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs.first().value("tableId").toLongLong(), 5);
    EXPECT_EQ(docs.first().value("seatedAtIso").toString(), "2024-05-15T14:30:00.000");
    EXPECT_EQ(docs.first().value("guests").toLongLong(), 2);
}

TEST_F(SyncTest, DocumentsOfThisRunNeverReplaceALocalCheck)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().fire());
    const QString key = *kassa.activeCheck().key;

    // An older copy of our own write arriving late.
    QVariantMap stale = foreignDoc(1, {storedLine(1, "Плов", 45000, 7)}, 5);
    // Revision 5 is higher than the local 1, so by revision alone the copy would win. The device
    // field holds this register's own id, and that is the reason it is ignored.
    stale.insert("device", state->deviceId);
    putOpenCheck(key, stale);
    settle();
    ASSERT_EQ(kassa.checks().size(), 1);
    EXPECT_EQ(kassa.activeCheck().lines.first().qty, 1);
    EXPECT_EQ(kassa.activeCheck().rev, 1);
}

TEST_F(SyncTest, AnotherRegistersCopyReplacesOnlyACheckWithoutUnsavedChanges)
{
    state->products = {makeProduct(1, "Плов", 45000)};
    KassaController& kassa = makeController();
    kassa.addProduct(state->products.first());
    ASSERT_TRUE(timerOf().fire());
    const QString key = *kassa.activeCheck().key;
    const QString lineId = kassa.activeCheck().lines.first().lineId;
    int notifications = 0;
    QObject::connect(&kassa, &KassaController::changed, [&] { ++notifications; });

    putOpenCheck(key, foreignDoc(1, {storedLine(1, "Плов", 45000, 3, lineId)}, 2));
    // The snapshot arrives asynchronously, so the test waits for its effect and not for a fixed
    // time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return kassa.activeCheck().lines.first().qty == 3; }));
    EXPECT_EQ(kassa.activeCheck().rev, 2);
    EXPECT_EQ(kassa.activeCheck().lines.first().lineId, lineId);  // the line is still the same line
    EXPECT_GE(notifications, 1);
    // Taken over as synced: the save writes nothing back.
    ASSERT_TRUE(timerOf().fire());
    EXPECT_EQ(openChecks().value(key).value("device").toString(), "other-register");

    // An unsaved local change wins over a remote copy until it is written.
    kassa.changeQty(lineId, 1);
    putOpenCheck(key, foreignDoc(1, {storedLine(1, "Плов", 45000, 9, lineId)}, 3));
    settle();
    EXPECT_EQ(kassa.activeCheck().lines.first().qty, 4);
    ASSERT_TRUE(timerOf().fire());
    const QVariantMap written = openChecks().value(key);
    EXPECT_EQ(written.value("device").toString(), state->deviceId);
    EXPECT_DOUBLE_EQ(written.value("lines").toList().first().toMap().value("qty").toDouble(), 4);
    // The remote copy was not taken over, so the local revision was still 2 and the save wrote 2 +
    // 1 = 3.
    EXPECT_EQ(written.value("rev").toLongLong(), 3);
}

TEST_F(SyncTest, ACheckPaidElsewhereDisappearsEvenWhenActive)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    kassa.newCheck();
    kassa.addProduct(makeProduct(2, "Чай", 5000));
    // One run of the timer saves both checks; there is no timer per check.
    ASSERT_TRUE(timerOf().fire());
    // The register has to see both documents stored before one goes missing, because a check whose
    // document has not appeared yet is not treated as closed elsewhere.
    settle();
    ASSERT_EQ(kassa.checks().size(), 2);
    ASSERT_EQ(kassa.activeIndex(), 1);
    const CheckId first = kassa.checks()[0].id();

    remove("cafes/cafeA/openChecks/" + *kassa.activeCheck().key);
    ASSERT_TRUE(testsupport::waitUntil([&] { return kassa.checks().size() == 1; }));
    // The removed check was active at index 1, so the index has to move back to the one that
    // remains.
    EXPECT_EQ(kassa.activeIndex(), 0);
    EXPECT_EQ(kassa.activeCheck().id(), first);

    // The last one too: an empty check takes its place.
    remove("cafes/cafeA/openChecks/" + *kassa.activeCheck().key);
    ASSERT_TRUE(testsupport::waitUntil([&] { return kassa.activeCheck().lines.isEmpty(); }));
    ASSERT_EQ(kassa.checks().size(), 1);
    // Numbers 1 and 2 are used up, so the replacement takes 3, although the register is otherwise
    // empty.
    EXPECT_EQ(kassa.activeCheck().number, 3);
}

TEST_F(SyncTest, LateSnapshotsOfDeletedKeysAreIgnored)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().fire());
    settle();
    const QString key = *kassa.activeCheck().key;
    // Saved before closing, so the document can be put back exactly as it was.
    const QVariantMap before = openChecks().value(key);

    ASSERT_TRUE(kassa.closeWithoutPay(kassa.activeCheck().id()));
    settle();
    EXPECT_TRUE(openChecks().isEmpty());

    putOpenCheck(key, before);  // the copy comes back late
    settle();
    ASSERT_EQ(kassa.checks().size(), 1);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    // What remains is the empty check that replaced the closed one; no key means it was not tied
    // to the returned document.
    EXPECT_FALSE(kassa.activeCheck().key.has_value());
}

TEST_F(SyncTest, TheFirstMergeBringsTheVenuesOpenChecks)
{
    putOpenCheck("k3", foreignDoc(3, {storedLine(1, "Плов", 45000, 1)}));
    putOpenCheck("k7", foreignDoc(7, {storedLine(1, "Плов", 45000, 2)}));
    putOpenCheck("k5", foreignDoc(5, {storedLine(1, "Плов", 45000, 3)}));
    // The documents have to be in the state before the controller is made, because the merge
    // already happens during construction.
    settle();
    ASSERT_EQ(state->openChecks.size(), 3);

    int notifications = 0;
    KassaController& kassa = makeController();
    QObject::connect(&kassa, &KassaController::changed, [&] { ++notifications; });
    // The register's own empty check plus the three from the venue.
    ASSERT_EQ(kassa.checks().size(), 4);
    EXPECT_EQ(kassa.activeIndex(), 0);
    EXPECT_EQ(kassa.activeCheck().number, 1);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    // The highest number among the merged checks is 7, so counting continues at 8 and two
    // registers do not hand out a number already seen.
    EXPECT_EQ(kassa.nextCheckNumber(), 8);
    EXPECT_EQ(kassa.checks()[1].key, std::optional<QString>("k3"));
    EXPECT_EQ(kassa.checks()[1].openedAt, QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
    EXPECT_EQ(notifications, 0);
    // Merged checks count as already saved; otherwise opening a register would write the venue's
    // checks straight back.
    EXPECT_FALSE(timerOf().isPending());
}

TEST_F(SyncTest, LinesKeepTheCatalogueOrTheirStoredProduct)
{
    state->products = {makeProduct(1, "Плов", 50000, 21000)};
    // Product 99 is not in the catalogue, so its line has to live from the name, price and cost
    // stored in the document.
    QVariantMap gone = storedLine(99, "Старое блюдо", 7000, 2);
    gone.insert("cost", 3000);
    putOpenCheck("k1", foreignDoc(4, {storedLine(1, "Плов (старое имя)", 45000, 1), gone}));
    settle();
    KassaController& kassa = makeController();
    ASSERT_EQ(kassa.checks().size(), 2);
    const CheckDoc& check = kassa.checks()[1];
    ASSERT_EQ(check.lines.size(), 2);
    EXPECT_EQ(check.lines[0].product.name, "Плов");
    // The catalogue wins over the document for a known product: 50000 and the current name, not
    // the stored 45000 and the old name.
    EXPECT_EQ(check.lines[0].product.price, 50000);
    EXPECT_EQ(check.lines[1].product.id, 99);
    EXPECT_EQ(check.lines[1].product.name, "Старое блюдо");
    EXPECT_EQ(check.lines[1].product.price, 7000);
    EXPECT_EQ(check.lines[1].product.cost, 3000);
    // Photo and category are not stored with a line, so a product missing from the catalogue gets
    // fixed substitutes.
    EXPECT_EQ(check.lines[1].product.photo, "🧾");
    EXPECT_EQ(check.lines[1].product.categoryId, 0);
    // 50000 × 1 + 7000 × 2 = 64000.
    EXPECT_EQ(check.subtotal(), 50000 + 14000);
}

TEST_F(SyncTest, ClientsAreAttachedWhenTheyArrive)
{
    QVariantMap doc = foreignDoc(2, {storedLine(1, "Плов", 45000, 1)});
    // The check names a client whose record does not exist yet. The id has to be kept so the
    // record can be attached later.
    doc.insert("clientId", 7);
    putOpenCheck("k1", doc);
    settle();
    KassaController& kassa = makeController();
    ASSERT_EQ(kassa.checks().size(), 2);
    EXPECT_FALSE(kassa.checks()[1].client.has_value());
    EXPECT_EQ(kassa.checks()[1].clientId, std::optional<qint64>(7));

    // The group is written before the client, so its 10 percent can be found by the group name
    // "VIP" once the client is attached.
    put("cafes/cafeA/clientGroups/3", clientGroupToMap(ClientGroup{3, "VIP", "бонусная", 10}));
    put("cafes/cafeA/clients/7", clientToMap(makeClient(7, "Aziz", "VIP", 500)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return kassa.checks()[1].client.has_value(); }));
    EXPECT_EQ(kassa.checks()[1].client->name, "Aziz");
    EXPECT_EQ(kassa.checks()[1].discountPctFor(*state), 10);

    // The copy follows the stored record.
    put("cafes/cafeA/clients/7", clientToMap(makeClient(7, "Aziz", "VIP", 900)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return kassa.checks()[1].client->bonus == 900; }));
}

TEST_F(SyncTest, VoidingRecordsTheCheckAndKeepsTheNumbering)
{
    state->serviceFeePct = 10;
    Employee cashier;
    cashier.id = 2;
    cashier.name = "Dilnoza";
    cashier.uid = "u2";
    state->currentEmployee = cashier;
    KassaController& kassa = makeController();
    kassa.newCheck();
    kassa.newCheck();  // next number is now 4
    kassa.switchCheck(0);
    // The last check is closed first, so index 1 still points at the intended check in the next
    // call.
    kassa.closeWithoutPay(kassa.checks()[2].id());
    kassa.closeWithoutPay(kassa.checks()[1].id());
    kassa.openTable(2, 1, 5);
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().fire());
    ASSERT_EQ(openChecks().size(), 1);
    settle();

    ASSERT_TRUE(kassa.closeWithoutPay(kassa.activeCheck().id()));
    ASSERT_EQ(kassa.checks().size(), 1);
    // The voided check gives way to an empty one with number 1, yet the counter does not go back:
    // the next new check gets 4, as 2 and 3 were handed out before.
    EXPECT_EQ(kassa.activeCheck().number, 1);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    kassa.newCheck();
    EXPECT_EQ(kassa.activeCheck().number, 4);

    settle();
    EXPECT_TRUE(openChecks().isEmpty());
    const auto voided = venueCollection("voidedChecks");
    ASSERT_EQ(voided.size(), 1);  // the two empty checks left no record
    const QVariantMap doc = voided.first();
    // The recorded sum is the amount due with the service fee, 45000 + 4500, not the bare
    // subtotal.
    EXPECT_EQ(doc.value("sum").toLongLong(), 49500);
    EXPECT_EQ(doc.value("employeeUid").toString(), "u2");
    EXPECT_EQ(doc.value("employeeName").toString(), "Dilnoza");
    EXPECT_EQ(doc.value("device").toString(), state->deviceId);
    EXPECT_EQ(doc.value("tableId").toLongLong(), 5);
    EXPECT_EQ(doc.value("lines").toList().size(), 1);
    EXPECT_TRUE(doc.value("voidedAt").isValid());
    // A void record is written once and not synced, so the revision of the open check is not
    // carried over.
    EXPECT_FALSE(doc.contains("rev"));

    EXPECT_FALSE(kassa.closeWithoutPay(987654));  // no such check: nothing
}

TEST_F(SyncTest, DisposingWritesTheEditOfTheLastMoment)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().isPending());
    // Writes the pending edit at once and stops the timer; waiting for the timer would lose the
    // edit, as the register is going away.
    kassa.dispose();
    EXPECT_FALSE(timerOf().isPending());
    settle();
    ASSERT_EQ(openChecks().size(), 1);

    // Nothing is saved or merged afterwards.
    kassa.addProduct(makeProduct(2, "Чай", 5000));
    EXPECT_FALSE(timerOf().isPending());
    remove("cafes/cafeA/openChecks/" + openChecks().firstKey());
    settle();
    EXPECT_EQ(kassa.checks().size(), 1);
}

TEST_F(SyncTest, DestroyingTheControllerWritesThePendingEditToo)
{
    {
        // A local object instead of makeController(), so the end of the block runs the destructor
        // while the state and the store still exist. The write it starts may finish later, hence
        // the settle() after the block.
        KassaController kassa(*state, false, std::make_unique<ManualTimer>());
        kassa.addProduct(makeProduct(1, "Плов", 45000));
    }
    settle();
    EXPECT_EQ(openChecks().size(), 1);
}

class RefusedSaveTest : public SyncTest {
protected:
    void SetUp() override
    {
        // Calls the grandparent's SetUp() on purpose: SyncTest's would bind the first state, which
        // is replaced two lines below. The new state works through the refusing store and is bound
        // after that.
        KassaFixture::SetUp();
        refusing = std::make_unique<RefusingStore>(*store);
        state = makeState(refusing.get());
        bind();
    }

    std::unique_ptr<RefusingStore> refusing;
};

TEST_F(RefusedSaveTest, ARefusedSaveIsWrittenAgainAtTheNextSave)
{
    KassaController& kassa = makeController();

    // Switched on after binding and construction, so just the save of the open check is refused.
    refusing->refusing = true;
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().fire());
    settle();
    EXPECT_TRUE(venueCollection("openChecks").isEmpty());
    // Another write of the venue makes the open checks deliver a snapshot without it: the check
    // whose document was never stored stays.
    putOpenCheck("other", foreignDoc(9, {storedLine(2, "Чай", 5000, 1)}));
    settle();
    // The other register's check was merged in, and the local one was not mistaken for a check
    // closed elsewhere, although its document is absent from the snapshot.
    ASSERT_EQ(kassa.checks().size(), 2);
    EXPECT_EQ(kassa.activeCheck().lines.size(), 1);

    refusing->refusing = false;
    kassa.switchCheck(kassa.activeIndex());  // any notification, no change of content
    ASSERT_TRUE(timerOf().fire());
    settle();
    const auto docs = venueCollection("openChecks");
    // The other register's document and the one that was refused before. The content did not
    // change in between, so the refused save must not have been remembered as written.
    ASSERT_EQ(docs.size(), 2);
    ASSERT_TRUE(kassa.activeCheck().key.has_value());
    EXPECT_EQ(docs.value(*kassa.activeCheck().key).value("lines").toList().size(), 1);
}

TEST_F(RefusedSaveTest, AWriteOfTheSameContentLaterStillCounts)
{
    KassaController& kassa = makeController();
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().fire());
    settle();
    const QString key = *kassa.activeCheck().key;

    // A refused second version, then a third that goes through: the stored copy is the third.
    refusing->refusing = true;
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().fire());
    // commit() looks at the flag when it is called, not when its task is awaited, so the second
    // version stays refused even though the flag is cleared right after the timer ran. There is no
    // settle() in between, so the next edit follows the refusal directly.
    refusing->refusing = false;
    kassa.addProduct(makeProduct(1, "Плов", 45000));
    ASSERT_TRUE(timerOf().fire());
    settle();
    // Quantity 3 is the third version; the 2 in between was never stored.
    EXPECT_DOUBLE_EQ(venueDoc("openChecks/" + key).value("lines").toList().first().toMap().value("qty").toDouble(), 3);
    // Synced now: a further notification writes nothing.
    const qint64 rev = venueDoc("openChecks/" + key).value("rev").toLongLong();
    kassa.notifyListeners();
    ASSERT_TRUE(timerOf().fire());
    // The revision is compared with its own earlier value, so the test does not depend on whether
    // the refused attempt used one up.
    EXPECT_EQ(venueDoc("openChecks/" + key).value("rev").toLongLong(), rev);
}

}  // namespace
