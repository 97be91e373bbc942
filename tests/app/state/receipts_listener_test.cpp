// The receipts listener over the real embedded store: each snapshot converts only what changed,
// yet the list and the figures always follow the stored receipts.
#include "state_fixture.h"

using testsupport::waitUntil;

namespace {

// Collects the warnings written meanwhile.
class WarningCapture {
public:
    WarningCapture() { previous_ = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture()
    {
        qInstallMessageHandler(previous_);
        lines().clear();
    }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    static qsizetype mentioning(const QString& text)
    {
        qsizetype count = 0;
        for (const QString& line : lines())
            count += line.contains(text) ? 1 : 0;
        return count;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler previous_;
};

class ReceiptsListenerTest : public StateFixture {
protected:
    QVariantMap receipt(qint64 id, qint64 sum)
    {
        return {{"id", id}, {"sum", sum}, {"payment", "Наличные"}, {"createdAt", clock}};
    }

    QList<qint64> ids() const
    {
        QList<qint64> out;
        for (const Receipt& r : state->receipts)
            out.append(r.id);
        return out;
    }

    qint64 sumOf(qint64 id) const
    {
        for (const Receipt& r : state->receipts)
            if (r.id == id)
                return r.sum;
        return -1;
    }
};

}  // namespace

TEST_F(ReceiptsListenerTest, FollowsAddedChangedAndRemovedReceiptsAndSkipsABadOneOnce)
{
    WarningCapture warnings;
    put("cafes/cafeA", {{"code", "123456"}});
    put("cafes/cafeA/receipts/r1", receipt(1, 100));
    put("cafes/cafeA/receipts/r2", {{"id", 2}, {"sum", QVariantList{1, 2}}});  // a list where a number belongs
    put("cafes/cafeA/receipts/r3", receipt(3, 300));
    bind("cafeA");
    EXPECT_EQ(ids(), (QList<qint64>{3, 1}));
    EXPECT_EQ(state->todayStats.value("revenue"), 400);
    EXPECT_EQ(WarningCapture::mentioning("receipts/r2"), 1);

    put("cafes/cafeA/receipts/r1", receipt(1, 150));
    remove("cafes/cafeA/receipts/r3");
    put("cafes/cafeA/receipts/r4", receipt(4, 400));
    ASSERT_TRUE(waitUntil([&] { return ids() == QList<qint64>({4, 1}) && sumOf(1) == 150; }));
    EXPECT_EQ(state->receipts.first().docId, std::optional<QString>("r4"));
    EXPECT_EQ(state->todayStats.value("revenue"), 550);
    EXPECT_EQ(state->todayStats.value("checks"), 2);
    EXPECT_EQ(WarningCapture::mentioning("receipts/r2"), 1);  // still left out, logged once

    put("cafes/cafeA/receipts/r2", receipt(2, 200));  // repaired
    ASSERT_TRUE(waitUntil([&] { return ids() == QList<qint64>({4, 2, 1}); }));
    EXPECT_EQ(state->todayStats.value("revenue"), 750);
}

TEST_F(ReceiptsListenerTest, ASnapshotReplacesWhatWasChangedOnlyInMemory)
{
    put("cafes/cafeA", {{"code", "123456"}});
    put("cafes/cafeA/receipts/r1", receipt(1, 100));
    bind("cafeA");
    ASSERT_EQ(ids(), (QList<qint64>{1}));

    // Memory drifts from the store (a receipt not stored, an edit not written and said so) ...
    state->receipts.first().status = QStringLiteral("Возврат");
    state->receiptsEditedInMemory = true;
    Receipt unsaved;
    unsaved.id = 9;
    state->receipts.prepend(unsaved);

    // ... and the next snapshot brings back exactly what is stored.
    put("cafes/cafeA/receipts/r2", receipt(2, 200));
    ASSERT_TRUE(waitUntil([&] { return ids() == QList<qint64>({2, 1}); }));
    EXPECT_EQ(state->receipts.at(1).status, "Закрыт");
    EXPECT_EQ(state->todayStats.value("revenue"), 300);
}
