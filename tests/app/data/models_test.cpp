/*
 * Checks the arithmetic and derived values of the app's records: integer rounding and saturation,
 * totals, averages, markup, duration labels, initials, PINs and copying. Much of it is tables of
 * inputs with expected results, run through one loop that streams the input into the message so
 * that a failing row can be found. The integer helpers and the record values follow the same rule,
 * halves away from zero, so a change in a helper's rounding is likely to show in the record tests
 * as well. The PIN tests compute their expected hashes with hashPin and so check how employees use
 * it, not the hash itself.
 */
#include "app/models.h"
#include "app/utils/pin_hash.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

}  // namespace

TEST(RoundedProduct, RoundsTheExactProductHalfAwayFromZero)
{
    struct Case {
        qint64 amount;
        double factor;
        qint64 result;
    };
    // The factor counts as the decimal number it was typed as: 10 × 0.15 is 1.5 and gives 2,
    // although the nearest double lies just below 0.15. Large amounts must not pass through a
    // double, which would round both kMax and kMax - 1 to 2^63 and lose the difference between
    // their halves, 2^62 and 2^62 - 1. A finite product out of range sticks at the nearer end, so
    // 1 × 1e300 gives kMax, while a NaN or infinite factor gives 0.
    const Case cases[] = {
        {1999, 0.5, 1000},       // 999.5
        {-1999, 0.5, -1000},
        {1999, -0.5, -1000},
        {3, 0.5, 2},             // 1.5
        {1, 0.5, 1},
        {1, 0.49999999999999994, 0},  // just below a half stays below
        {10, 0.15, 2},           // 1.5 as typed, though the binary 0.15 is a little less
        {10, 0.35, 4},
        {-10, 0.15, -2},
        {1000, 0.001, 1},
        {7, 0, 0},
        {0, 123.4, 0},
        {kMax, 1, kMax},
        {kMax, 0.5, 4611686018427387904},  // exact beyond 2^53: 2^62 − 0.5 rounds away to 2^62
        {kMax - 1, 0.5, 4611686018427387903},
        {(qint64(1) << 60) + 1, 1, (qint64(1) << 60) + 1},
        {(qint64(1) << 53), 1.5, (qint64(3) << 52)},
        {(qint64(1) << 62), 3, kMax},
        {qint64(1) << 50, 1e10, kMax},
        {kMin, 1, kMin},
        {kMax, 2, kMax},         // saturates
        {kMin, 2, kMin},
        {kMax, -2, kMin},
        {1, 1e300, kMax},
        {1, 1e-300, 0},
        {5, std::numeric_limits<double>::quiet_NaN(), 0},
        {5, std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundedProduct(c.amount, c.factor), c.result) << c.amount << " × " << c.factor;
}

TEST(SaturatingAdd, HoldsAtTheRangeInsteadOfWrapping)
{
    const qint64 most = std::numeric_limits<qint64>::max();
    const qint64 least = std::numeric_limits<qint64>::min();
    // Only the qint64 range limits the sum: twice kLargestSafeInteger is kept exactly, and most +
    // least is -1 without touching either end.
    const struct {
        qint64 a, b, sum;
    } cases[] = {
        {2, 3, 5}, {most, 1, most}, {most, most, most}, {least, -1, least}, {least, least, least},
        {most, least, -1}, {kLargestSafeInteger, kLargestSafeInteger, 2 * kLargestSafeInteger},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(RoundedQuotient, RoundsHalfAwayFromZero)
{
    struct Case {
        qint64 numerator;
        qint64 denominator;
        qint64 result;
    };
    // The sign comes from both operands: 5 / -2 is -2.5 and gives -3, while -5 / -2 is 2.5 and
    // gives 3. A zero denominator gives 0. kMin / -1 needs its own handling, since plain integer
    // division overflows there.
    const Case cases[] = {
        {1000, 3, 333},
        {2000, 3, 667},
        {5, 2, 3},
        {-5, 2, -3},
        {5, -2, -3},
        {-5, -2, 3},
        {7, 0, 0},
        {kMin, -1, kMax},  // 2^63 does not fit: saturates
        {kMin, 1, kMin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundedQuotient(c.numerator, c.denominator), c.result) << c.numerator << " / " << c.denominator;
}

TEST(Records, DerivedValues)
{
    OrderLine line;
    line.product.price = 1999;
    line.qty = 0.5;
    // 1999 × 0.5 is 999.5, and the half goes up to 1000.
    EXPECT_EQ(line.total(), 1000);

    Shift shift;
    // A shift without checks has an average of 0 instead of dividing by zero, and a negative count
    // is treated alike. With 3 checks, 1000 / 3 is 333.33 and gives 333.
    EXPECT_EQ(shift.avgCheck(), 0);
    shift.revenue = 1000;
    shift.checks = 3;
    EXPECT_EQ(shift.avgCheck(), 333);
    shift.checks = -2;
    EXPECT_EQ(shift.avgCheck(), 0);

    Product product;
    product.price = 150;
    EXPECT_EQ(product.markup(), 0);  // no cost price
    product.cost = 100;
    // Markup is the profit as a whole percentage of the cost: (150 - 100) / 100 is 50, and with a
    // cost of 120 it is 30 / 120, or 25.
    EXPECT_EQ(product.markup(), 50);
    product.cost = 120;
    EXPECT_EQ(product.markup(), 25);
    product.price = 100;
    product.cost = 300;
    EXPECT_EQ(product.markup(), -67);  // −66.67
    product.price = 5;
    product.cost = -10;
    // (5 + 10) / -10 is -1.5, hence -150.
    EXPECT_EQ(product.markup(), -150);  // a negative cost price computes as well
    product.price = kMax;
    product.cost = kMin;
    // The difference here is about 2^64 and does not fit qint64, so it has to be computed in a
    // wider type. Divided by -2^63 it is about -2, or -200 percent.
    EXPECT_EQ(product.markup(), -200);  // no overflow on the difference

    Ingredient flour;
    flour.stock = 2.5;
    flour.costPerUnit = 3;
    EXPECT_EQ(flour.stockValue(), 8);  // 7.5
    flour.stock = -0.5;
    EXPECT_EQ(flour.stockValue(), -2);  // −1.5
}

TEST(Records, ShiftDurationLabel)
{
    const QDateTime opened(QDate(2024, 3, 10), QTime(9, 0));
    struct Case {
        qint64 secondsLater;
        const char* label;
    };
    // Seconds are cut off, not rounded: 125 × 60 + 59 seconds still read as 2 hours 5 minutes.
    // Hours appear from 60 minutes on and run past 24 without turning into days. A time before the
    // opening gives negative minutes.
    const Case cases[] = {
        {0, "0 мин"},
        {59, "0 мин"},
        {59 * 60, "59 мин"},
        {60 * 60, "1 ч 0 мин"},
        {61 * 60, "1 ч 1 мин"},
        {125 * 60 + 59, "2 ч 5 мин"},
        {26 * 3600, "26 ч 0 мин"},
        {-5 * 60, "-5 мин"},
    };
    Shift shift;
    shift.openedAt = opened;
    for (const Case& c : cases)
        EXPECT_EQ(shift.durationLabel(opened.addSecs(c.secondsLater)), QString::fromUtf8(c.label)) << c.secondsLater;

    // A closed shift counts up to its close, whatever the time now.
    shift.closedAt = opened.addSecs(45 * 60);
    EXPECT_EQ(shift.durationLabel(opened.addSecs(10 * 3600)), QStringLiteral("45 мин"));
    EXPECT_EQ(shift.durationLabel(opened.addDays(3)), QStringLiteral("45 мин"));
}

TEST(Records, Initials)
{
    struct Case {
        const char* name;
        const char* client;
        const char* employee;
    };
    // With two or more words both kinds of record take the first letters of the first two, in
    // upper case, and repeated spaces between words do not count. They differ on a single word: a
    // client gets one character and an employee two, so "Анна" gives "А" and "АН". An empty name
    // gives "?".
    const Case cases[] = {
        {"Анна Иванова", "АИ", "АИ"},
        {"Анна  Иванова", "АИ", "АИ"},
        {"анна петровна иванова", "АП", "АП"},
        {"Анна", "А", "АН"},
        {"Я", "Я", "Я"},
        {"", "?", "?"},
        {"  ", " ", "  "},            // a blank name: its first characters as stored
        {" bob", " ", " B"},
        {"😀 smile", "😀S", "😀S"},   // never splits a surrogate pair
        {"😀", "😀", "😀"},
    };
    for (const Case& c : cases) {
        Client client;
        client.name = QString::fromUtf8(c.name);
        Employee employee;
        employee.name = client.name;
        EXPECT_EQ(client.initials(), QString::fromUtf8(c.client)) << c.name;
        EXPECT_EQ(employee.initials(), QString::fromUtf8(c.employee)) << c.name;
    }
}

TEST(EmployeePin, MatchesHashedOrLegacyPins)
{
    const QString salt = QStringLiteral("00112233445566778899aabbccddeeff");
    const QString hash = hashPin(salt, QStringLiteral("1234"));
    struct Case {
        const char* what;
        QString pin;
        std::optional<QString> pinSalt;
        std::optional<QString> pinHash;
        QString entered;
        bool matches;
        bool hasPin;
    };
    // The hash counts only when salt and hash are both non-empty. It then decides alone, so
    // entering the plain PIN 9999 fails beside it. Otherwise the plain PIN is compared whole, and
    // 432 does not match 4321. The hash comparison is case-sensitive. hasPin asks for less than
    // matchesPin: a hash without a salt still reports a PIN, although 1234 does not match it.
    const Case cases[] = {
        {"hashed", {}, salt, hash, QStringLiteral("1234"), true, true},
        {"hashed, wrong PIN", {}, salt, hash, QStringLiteral("1235"), false, true},
        {"hashed, blanks around", {}, salt, hash, QStringLiteral(" 1234"), false, true},
        {"hash in upper case", {}, salt, hash.toUpper(), QStringLiteral("1234"), false, true},
        {"hash wins over a legacy PIN", QStringLiteral("9999"), salt, hash, QStringLiteral("9999"), false, true},
        {"legacy", QStringLiteral("4321"), {}, {}, QStringLiteral("4321"), true, true},
        {"legacy, wrong PIN", QStringLiteral("4321"), {}, {}, QStringLiteral("432"), false, true},
        {"hash without salt: legacy PIN", QStringLiteral("4321"), {}, hash, QStringLiteral("4321"), true, true},
        {"hash with empty salt: legacy PIN", QStringLiteral("4321"), QString(), hash, QStringLiteral("1234"), false, true},
        {"hash without salt, no legacy PIN", {}, {}, hash, QStringLiteral("1234"), false, true},
        {"empty hash: legacy PIN", QStringLiteral("4321"), salt, QString(), QStringLiteral("4321"), true, true},
        {"no PIN at all", {}, {}, {}, QStringLiteral("1234"), false, false},
        {"empty hash, empty PIN", {}, salt, QString(), QString(), false, false},
        {"empty entry never matches", {}, {}, {}, QString(), false, false},
    };
    for (const Case& c : cases) {
        Employee e;
        e.pin = c.pin;
        e.pinSalt = c.pinSalt;
        e.pinHash = c.pinHash;
        EXPECT_EQ(e.matchesPin(c.entered), c.matches) << c.what;
        EXPECT_EQ(e.hasPin(), c.hasPin) << c.what;
    }
}

TEST(EmployeePin, SetPinHashesWithAFreshSalt)
{
    Employee e;
    // A plain PIN left from before must be cleared by setPin and stop matching.
    e.pin = QStringLiteral("1111");
    e.setPin(QStringLiteral("2580"));
    EXPECT_TRUE(e.pin.isEmpty());
    EXPECT_TRUE(e.hasPin());
    ASSERT_TRUE(e.pinSalt && e.pinHash);
    EXPECT_EQ(*e.pinHash, hashPin(*e.pinSalt, QStringLiteral("2580")));
    EXPECT_TRUE(e.matchesPin(QStringLiteral("2580")));
    EXPECT_FALSE(e.matchesPin(QStringLiteral("1111")));

    // Copied out, because the next setPin replaces both values in e.
    const QString firstSalt = *e.pinSalt;
    const QString firstHash = *e.pinHash;
    e.setPin(QStringLiteral("2580"));
    // The same PIN set twice must give a different salt and so a different hash; equal hashes
    // would show that two employees share a PIN.
    EXPECT_NE(*e.pinSalt, firstSalt);
    EXPECT_NE(*e.pinHash, firstHash);
    EXPECT_TRUE(e.matchesPin(QStringLiteral("2580")));
}

TEST(Records, AreIndependentCopies)
{
    // Lists are replaced whole on every snapshot: a copy taken by a screen must not change.
    QList<Product> list;
    Product p;
    p.id = 1;
    p.modifications = QList<Modification>{{QStringLiteral("Большой")}};
    list.append(p);
    const Product held = list.first();
    // QList shares its data between copies until one is written to. This write through the list
    // must detach the nested modifications, or held would change with it.
    list.first().modifications->first().name = QStringLiteral("Малый");
    list.clear();
    ASSERT_TRUE(held.modifications);
    EXPECT_EQ(held.modifications->first().name, QStringLiteral("Большой"));
}
