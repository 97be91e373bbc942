// The open-check document: writing, lenient reading, line identity.
#include "tests/app/register/kassa_fixture.h"

#include "app/register/open_check_codec.h"

namespace {

// Tests the conversion between a CheckDoc and the QVariantMap stored for it, without a store or a
// controller. openCheckToMap() writes, openCheckFromMap() builds a new check, and
// applyOpenCheckMap() overwrites the content of an existing one. Reading needs the AppState, which
// supplies products and clients by id and the current time. SetUp() therefore fills it with one
// product, one client and a fixed time before fullCheck() copies from it. The tests go from a full
// round trip through damaged input to what must survive when a stored copy is applied.
class CodecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = std::make_unique<AppState>(PlatformServices{});
        state->setClock([this] { return now; });
        state->products = {makeProduct(1, "Плов", 45000, 20000)};
        state->clients = {makeClient(7, "Aziz")};
    }

    CheckDoc fullCheck() const
    {
        // The opening time has milliseconds and the line a quantity of 1.5, so a round trip that
        // dropped fractions would be noticed.
        CheckDoc check(4, QDateTime(QDate(2024, 5, 15), QTime(12, 5, 6, 789)));
        check.orderType = kDineIn;
        check.hallId = 1;
        check.tableId = 5;
        check.guests = 3;
        check.seatedAt = QDateTime(QDate(2024, 5, 15), QTime(12, 10));
        check.client = state->clients.first();
        check.clientId = 7;
        check.comment = "у окна";
        CheckLine line;
        line.product = state->products.first();
        line.qty = 1.5;
        line.comment = "острый";
        line.modification = "Большой";
        line.lineId = "line-a";
        check.lines = {line};
        return check;
    }

    QDateTime now{QDate(2024, 5, 15), QTime(14, 30)};
    std::unique_ptr<AppState> state;
};

TEST_F(CodecTest, WritesEveryFieldAndReadsItBack)
{
    const CheckDoc check = fullCheck();
    const QVariantMap map = openCheckToMap(check);
    EXPECT_EQ(map.value("number").toLongLong(), 4);
    EXPECT_EQ(map.value("orderType").toString(), "В заведении");
    EXPECT_EQ(map.value("hallId").toLongLong(), 1);
    EXPECT_EQ(map.value("tableId").toLongLong(), 5);
    EXPECT_EQ(map.value("guests").toLongLong(), 3);
    EXPECT_EQ(map.value("openedAtIso").toString(), "2024-05-15T12:05:06.789");
    // Milliseconds are written even when they are zero, so stored times share one format.
    EXPECT_EQ(map.value("seatedAtIso").toString(), "2024-05-15T12:10:00.000");
    EXPECT_EQ(map.value("clientId").toLongLong(), 7);
    EXPECT_EQ(map.value("comment").toString(), "у окна");
    // The codec leaves revision and device out; they belong to the act of saving, so whoever
    // stores the map has to add them.
    EXPECT_FALSE(map.contains("rev"));
    EXPECT_FALSE(map.contains("device"));
    const QVariantMap line = map.value("lines").toList().first().toMap();
    EXPECT_EQ(line.value("modification").toString(), "Большой");
    EXPECT_EQ(line.value("comment").toString(), "острый");

    QVariantMap stored = map;
    stored.insert("rev", 6);
    const CheckDoc back = openCheckFromMap(stored, *state, "key1");
    EXPECT_EQ(back.key, std::optional<QString>("key1"));
    EXPECT_EQ(back.rev, 6);
    EXPECT_EQ(back.number, 4);
    EXPECT_EQ(back.openedAt, check.openedAt);
    EXPECT_EQ(back.seatedAt, check.seatedAt);
    EXPECT_EQ(back.client, check.client);
    EXPECT_EQ(back.lines, check.lines);
    // The two checks differ in key and revision, yet their content text is equal. That makes the
    // text fit for deciding whether anything worth saving has changed.
    EXPECT_EQ(openCheckContentText(back), openCheckContentText(check));
    // The id belongs to the check object in memory and is not restored from the map; the key is
    // what ties a check to its document.
    EXPECT_NE(back.id(), check.id());
}

TEST_F(CodecTest, AnAbsentClientObjectStillWritesTheClientId)
{
    CheckDoc check(1, now);
    check.clientId = 12;
    EXPECT_EQ(openCheckToMap(check).value("clientId").toLongLong(), 12);
    const QVariantMap empty = openCheckToMap(CheckDoc(1, now));
    // isNull() also holds for a key that is missing, so these lines accept both a null value and
    // an absent field.
    EXPECT_TRUE(empty.value("clientId").isNull());
    EXPECT_TRUE(empty.value("seatedAtIso").isNull());
    EXPECT_TRUE(empty.value("tableId").isNull());
}

TEST_F(CodecTest, ReadsLenientlyAndLeavesOutWhatCannotBeMoney)
{
    // Of the five line entries two survive: a missing quantity counts as 1, while the text entry,
    // the NaN and the quantity given as text "2" drop their lines. Numbers with a fraction are
    // cut, not rounded: 3.9 becomes 3 and 1000.7 becomes 1000.
    const QVariantMap stored{
        {"number", 3.9},
        {"orderType", 5},
        {"tableId", "five"},
        {"guests", 2.0},
        {"openedAtIso", "not a time"},
        {"seatedAtIso", "2024-05-15T12:10:00.123456"},
        {"comment", ""},
        {"clientId", 99},
        {"rev", "x"},
        {"lines", QVariantList{QVariantMap{{"productId", 1}},
                               "not a line",
                               QVariantMap{{"productId", 1}, {"qty", std::numeric_limits<double>::quiet_NaN()}},
                               QVariantMap{{"productId", 1}, {"qty", "2"}},
                               QVariantMap{{"qty", 2.5}, {"price", 1000.7}}}}};
    const CheckDoc check = openCheckFromMap(stored, *state, "k");
    EXPECT_EQ(check.number, 3);
    EXPECT_EQ(check.rev, 0);
    EXPECT_EQ(check.orderType, "В заведении");
    EXPECT_FALSE(check.tableId.has_value());
    EXPECT_EQ(check.guests, 2);
    EXPECT_EQ(check.openedAt, now);  // unreadable: the moment of reading
    ASSERT_TRUE(check.seatedAt.has_value());
    EXPECT_EQ(check.seatedAt->time(), QTime(12, 10, 0, 123));
    EXPECT_FALSE(check.comment.has_value());
    // Client 99 is not in the state. The id is kept all the same, so the client can still be
    // attached once the record is known.
    EXPECT_EQ(check.clientId, std::optional<qint64>(99));
    EXPECT_FALSE(check.client.has_value());
    ASSERT_EQ(check.lines.size(), 2);
    EXPECT_EQ(check.lines[0].qty, 1);
    // The stored line has no price; product 1 is found in the state and brings its own. The other
    // line names no product and falls back to id -1, a dash and its stored price.
    EXPECT_EQ(check.lines[0].product.price, 45000);
    EXPECT_EQ(check.lines[1].product.id, -1);
    EXPECT_EQ(check.lines[1].product.name, "—");
    EXPECT_EQ(check.lines[1].product.price, 1000);
    EXPECT_EQ(check.lines[1].qty, 2.5);

    QVariantMap noLines = stored;
    noLines.insert("lines", "none");
    EXPECT_TRUE(openCheckFromMap(noLines, *state, "k").lines.isEmpty());
    EXPECT_EQ(openCheckFromMap({}, *state, "k").number, 1);
}

TEST_F(CodecTest, LinesKeepTheirIdsAcrossCopiesWithoutIds)
{
    CheckDoc check = fullCheck();
    CheckLine second = check.lines.first();
    // The two lines now share a product and differ only in modification, so matching on the
    // product alone could mix them up.
    second.modification.reset();
    second.lineId = "line-b";
    check.lines.append(second);

    // A writer that keeps no line ids sends the same two lines with new quantities.
    QVariantMap stored = openCheckToMap(check);
    QVariantList lines = stored.value("lines").toList();
    for (QVariant& line : lines) {
        // toMap() returns a copy, so the edited map has to be assigned back to the list entry.
        QVariantMap map = line.toMap();
        map.remove("lineId");
        map.insert("qty", 4.0);
        line = map;
    }
    stored.insert("lines", lines);
    // The incoming lines have no ids, so each takes the id of the existing line at its place with
    // the same product and modification.
    applyOpenCheckMap(check, stored, *state);
    ASSERT_EQ(check.lines.size(), 2);
    EXPECT_EQ(check.lines[0].lineId, "line-a");
    EXPECT_EQ(check.lines[1].lineId, "line-b");
    EXPECT_EQ(check.lines[1].qty, 4);

    // A different product at a place is a different line.
    QVariantMap changed = lines[0].toMap();
    changed.insert("productId", 2);
    lines[0] = changed;
    stored.insert("lines", lines);
    applyOpenCheckMap(check, stored, *state);
    EXPECT_NE(check.lines[0].lineId, "line-a");
    EXPECT_FALSE(check.lines[0].lineId.isEmpty());
    EXPECT_EQ(check.lines[1].lineId, "line-b");

    // Duplicated ids in a document are made unique.
    QVariantList twins = openCheckToMap(fullCheck()).value("lines").toList();
    // Both entries carry "line-a"; with a shared id, changing or removing one line could not tell
    // it from the other.
    twins.append(twins.first());
    stored.insert("lines", twins);
    applyOpenCheckMap(check, stored, *state);
    ASSERT_EQ(check.lines.size(), 2);
    EXPECT_NE(check.lines[0].lineId, check.lines[1].lineId);
}

TEST_F(CodecTest, ApplyingKeepsNumberKeyAndRevision)
{
    CheckDoc check(9, now);
    check.key = "mine";
    check.rev = 4;
    QVariantMap stored = openCheckToMap(fullCheck());
    stored.insert("rev", 8);
    applyOpenCheckMap(check, stored, *state);
    // The stored map says number 4 and revision 8, but the check keeps 9 and 4. A caller that
    // accepts the copy has to read the new revision with openCheckRev() and set it itself.
    EXPECT_EQ(check.number, 9);
    EXPECT_EQ(check.key, std::optional<QString>("mine"));
    EXPECT_EQ(check.rev, 4);
    EXPECT_EQ(check.tableId, std::optional<qint64>(5));
    EXPECT_EQ(openCheckRev(stored), 8);
}

}  // namespace
