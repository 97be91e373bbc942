// Value types, their order and equality, the stored encoding and generated ids.
#include "store_fixture.h"

#include "cloud/firestore/api/values.h"

#include <QPoint>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <limits>

namespace firestore {
namespace {

using testing::describe;

// A value's position in the list is its expected rank. Neighbours are chosen where a simpler
// comparison fails: 2^53 + 1 rounds to 2^53 when turned into a double, and U+1F600 starts with the
// UTF-16 unit 0xD83D, which is below 0xFFFF. Arrays compare element by element, so {1, 2} comes
// before {2}.
TEST(ValuesTest, ValuesOrderByTypeThenWithinType)
{
    // These tests have no fixture, so each one that handles values makes this call itself.
    registerValueTypes();
    // C++ operators leave NaN unordered; here it has a fixed place, below every other number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Strictly ascending.
    const QVariantList ascending = {
        QVariant(),
        false,
        true,
        nan,
        -inf,
        QVariant::fromValue(std::numeric_limits<qint64>::min()),
        -1.5,
        QVariant::fromValue(qint64(-1)),
        0.5,
        QVariant::fromValue(qint64(1)),
        1.5,
        9007199254740992.0,  // 2^53 as a double ...
        QVariant::fromValue(qint64(9007199254740993)),  // ... is less than 2^53 + 1 as an integer
        QVariant::fromValue(std::numeric_limits<qint64>::max()),
        inf,
        QVariant::fromValue(Timestamp{-1}),
        QVariant::fromValue(Timestamp{0}),
        QString(),
        QStringLiteral("a"),
        QStringLiteral("b"),
        QString(QChar(0xFFFF)),
        QStringLiteral("\U0001F600"),  // above U+FFFF: sorts by code point, after U+FFFF
        QByteArray(),
        QByteArray("\x00", 1),
        QByteArray("\xff"),
        QVariantList(),
        QVariantList{1},
        QVariantList{1, 2},
        QVariantList{2},
        QVariantMap(),
        QVariantMap{{"a", 1}},
        QVariantMap{{"a", 2}},
        QVariantMap{{"b", 0}},
    };
    // Compares all pairs in both directions and each value with itself, so an order that is not
    // symmetric or not transitive shows up, not just a wrong neighbour.
    for (qsizetype i = 0; i < ascending.size(); ++i) {
        for (qsizetype j = 0; j < ascending.size(); ++j) {
            const int c = compareValues(ascending[i], ascending[j]);
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            // Only the sign counts: a result of 7 becomes 1 and a result of -3 becomes -1.
            EXPECT_EQ((c > 0) - (c < 0), expected) << describe(ascending[i]).toStdString() << " vs " << describe(ascending[j]).toStdString();
        }
    }
}

// Equality follows the value and not the C++ type that holds it, inside arrays and maps as well.
// NaN equals itself here, unlike with the == operator.
TEST(ValuesTest, EqualityAcrossRepresentations)
{
    registerValueTypes();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    const QList<std::pair<QVariant, QVariant>> equal = {
        {QVariant::fromValue(qint64(1)), 1.0},
        {1, QVariant::fromValue(qint64(1))},
        {0.0, -0.0},
        {nan, nan},
        {QVariant::fromValue(Timestamp::fromDateTime(time)), time},
        {QVariantList{1, 2.0}, QVariantList{1.0, 2}},
        {QVariantMap{{"a", 1}}, QVariantMap{{"a", 1.0}}},
        {QVariant(), QVariant::fromValue(nullptr)},
    };
    for (const auto& [a, b] : equal)
        EXPECT_TRUE(valuesEqual(a, b)) << describe(a).toStdString() << " vs " << describe(b).toStdString();
    // No conversion between types takes place, although QVariant itself could turn "1" into a
    // number.
    EXPECT_FALSE(valuesEqual(1, QStringLiteral("1")));
    EXPECT_FALSE(valuesEqual(QVariant(), false));
}

TEST(ValuesTest, TimestampKeepsMicroseconds)
{
    registerValueTypes();
    const Timestamp t{1700000000123456};
    // QDateTime holds milliseconds, so the last three digits, 456, are dropped.
    EXPECT_EQ(t.toDateTime(), QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC));
    // Rounds down and not towards zero: plain integer division of -1 by 1000 would give 0, a
    // moment after the timestamp.
    EXPECT_EQ(Timestamp{-1}.toDateTime(), QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC));
    EXPECT_EQ(QVariant::fromValue(t).toDateTime(), t.toDateTime());
}

// normalizeValue works in place and descends into maps and arrays. The first half checks the type
// that each accepted value ends up with, the second half that unsuitable values are refused with a
// reason.
TEST(ValuesTest, NormalizeBringsCallerTypesToStoredTypes)
{
    registerValueTypes();
    QVariant value = QVariantMap{
        {"int", 7},
        {"uint", 7u},
        {"float", 1.5f},
        {"date", QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC)},
        {"names", QStringList{"a", "b"}},
        {"hash", QVariantHash{{"k", 1}}},
        {"null", QVariant::fromValue(nullptr)},
        {"nested", QVariantList{QVariantMap{{"inner", QVariantList{1}}}}},  // an array in a map in an array is fine
    };
    QString error;
    ASSERT_TRUE(normalizeValue(value, &error)) << error.toStdString();
    const QVariantMap map = value.toMap();
    EXPECT_EQ(map["int"].typeId(), QMetaType::LongLong);
    EXPECT_EQ(map["uint"].typeId(), QMetaType::LongLong);
    EXPECT_EQ(map["float"].typeId(), QMetaType::Double);
    // 1000 milliseconds become 1,000,000 microseconds.
    EXPECT_EQ(map["date"].value<Timestamp>().micros, 1000000);
    EXPECT_EQ(map["names"].typeId(), QMetaType::QVariantList);
    EXPECT_EQ(map["hash"].typeId(), QMetaType::QVariantMap);
    EXPECT_FALSE(map["null"].isValid());

    // The largest quint64 does not fit into a qint64. A QStringList counts as an array, so inside
    // another array it is refused like any nested array, even below a map key. An empty key and an
    // invalid date are refused as well.
    const QList<QVariant> refused = {
        QVariant(QPoint(1, 2)),
        QVariant::fromValue(std::numeric_limits<quint64>::max()),
        QVariantList{increment(1)},  // no sentinels inside arrays
        QVariantList{QVariant(QVariantList{1})},  // nor arrays directly inside arrays, which the server refuses
        QVariantMap{{"lines", QVariantList{QVariant(QStringList{"a"})}}},
        QVariantMap{{"", 1}},
        QDateTime(),
    };
    // Takes a copy, because normalizeValue needs a value it can modify and the list is const.
    for (QVariant bad : refused) {
        QString why;
        EXPECT_FALSE(normalizeValue(bad, &why)) << describe(bad).toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
}

// Holds the same number as an integer and as a double, to show that the encoding keeps the two
// apart.
TEST(ValuesTest, CodecRoundTripKeepsEveryType)
{
    registerValueTypes();
    const Document document{
        {"int", QVariant::fromValue(qint64(1))},
        {"double", 1.0},
        {"min", QVariant::fromValue(std::numeric_limits<qint64>::min())},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"bool", true},
        {"null", QVariant()},
        {"text", QStringLiteral("Чек № 5 \U0001F9FE")},
        {"bytes", QByteArray("\x00\x01\xff", 3)},
        {"time", QVariant::fromValue(Timestamp{1700000000123456})},
        {"list", QVariantList{QVariant::fromValue(qint64(1)), 2.5, QStringLiteral("x"), QVariantList{}, QVariantMap{}}},
        {"map", QVariantMap{{"nested", QVariantMap{{"deep", QVariant::fromValue(qint64(-3))}}}}},
    };
    const QByteArray bytes = codec::encodeDocument(document);
    Document decoded;
    ASSERT_TRUE(codec::decodeDocument(bytes, &decoded));
    // Compares bytes instead of values, since valuesEqual would accept 1.0 in place of 1 and so
    // hide a lost type.
    EXPECT_EQ(codec::encodeDocument(decoded), bytes);
    EXPECT_EQ(decoded["int"].typeId(), QMetaType::LongLong);
    EXPECT_EQ(decoded["double"].typeId(), QMetaType::Double);
    EXPECT_TRUE(std::isnan(decoded["nan"].toDouble()));
    EXPECT_EQ(decoded["text"].toString(), document["text"].toString());
    EXPECT_EQ(decoded["time"].value<Timestamp>().micros, 1700000000123456);
    EXPECT_EQ(decoded["bytes"].toByteArray(), document["bytes"].toByteArray());

    // Damaged bytes are refused, never half read.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        // Every proper prefix is tried, from no bytes at all up to one byte short.
        Document partial;
        EXPECT_FALSE(codec::decodeDocument(bytes.left(cut), &partial)) << cut;
    }
    QByteArray wrongVersion = bytes;
    // The version is the first byte. The rest stays valid, so the refusal can only come from this
    // change.
    wrongVersion[0] = char(99);
    EXPECT_FALSE(codec::decodeDocument(wrongVersion, &decoded));
}

TEST(ValuesTest, GeneratedIdsAreTwentyAlphanumericCharacters)
{
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{20}$"));
    // A repeated id would leave the set smaller than 2000.
    QSet<QString> seen;
    // 2000 ids of 20 characters give 40,000 draws from 62 characters, about 645 for each, so with
    // an even choice a character that never turns up is practically impossible.
    QSet<QChar> characters;
    for (int i = 0; i < 2000; ++i) {
        const QString id = newDocumentId();
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
        for (QChar c : id)
            characters.insert(c);
    }
    EXPECT_EQ(seen.size(), 2000);
    EXPECT_EQ(characters.size(), 62);  // every character of the alphabet turns up
}

}  // namespace
}  // namespace firestore
