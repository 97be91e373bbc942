// The statistics rebuild against a plain, slow reference that follows the rules one receipt and
// one lookup at a time, on a varied set of receipts: both must give the same figures.
#include "app/state/app_state.h"

#include "test_records.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <cmath>
#include <ctime>

namespace {

// The totals are lists of pairs, not maps, so a comparison also checks the order of the keys.
struct Figures {
    QList<std::pair<QString, qint64>> today;
    QList<qint64> hourly;
    QList<std::pair<QString, qint64>> weekdays;
    QList<std::pair<QString, qint64>> tenders;
    QList<qint64> day;
    QList<qint64> week;
    QList<qint64> month;
    QList<QVariantMap> topItems;

    friend bool operator==(const Figures&, const Figures&) = default;
};

Figures figuresOf(const AppState& s)
{
    // The values follow the field order of Figures. Several neighbours have the same type, so a
    // swap would compile and compare the wrong charts.
    return Figures{s.todayStats.entries(),
                   s.hourlyRevenue,
                   s.weekdayRevenue.entries(),
                   s.paymentSplit.entries(),
                   s.charts.value("day").values,
                   s.charts.value("week").values,
                   s.charts.value("month").values,
                   s.topItems};
}

// Adds to a key that is already present and ignores an unknown one, so reference() has to seed
// every key first.
void add(QList<std::pair<QString, qint64>>& totals, const QString& key, qint64 amount)
{
    for (auto& [name, value] : totals)
        if (name == key)
            value += amount;
}

// The rules, step by step.
Figures reference(const QList<Receipt>& receipts, const QList<Product>& products, const QDateTime& now)
{
    Figures f;
    // The order matters twice: it must match the state's own order, and the end of the function
    // reads revenue, checks and avgCheck by the positions 0, 2 and 4.
    for (const char* key : {"revenue", "profit", "checks", "visitors", "avgCheck"})
        f.today.append({QString::fromLatin1(key), 0});
    f.hourly = QList<qint64>(24, 0);
    for (const char* key : {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"})
        f.weekdays.append({QString::fromUtf8(key), 0});
    for (const char* key : {"Наличные", "Карточка", "Бонусы", "Долг"})
        f.tenders.append({QString::fromUtf8(key), 0});
    f.day = QList<qint64>(12, 0);
    f.week = QList<qint64>(7, 0);
    f.month = QList<qint64>(30, 0);
    // The first group is greedy, so "A ×2 ×3" is three of "A ×2". A space before the sign and at
    // least one ASCII digit, dot or comma after it are required, which refuses "Plov×1", "×4",
    // "Empty ×" and the Eastern digit. The dot does not match a line break, so "Line\nbreak ×2" is
    // refused too.
    const QRegularExpression pattern(QStringLiteral("^(.*) ×([\\d.,]+)$"));
    const QDate today = now.date();

    for (const Receipt& r : receipts) {
        if (r.status == QStringLiteral("Возврат"))
            continue;
        // A receipt without a stored time counts as made now. The others are brought to local time
        // before the date is taken, since a UTC date can differ from the local one near midnight.
        const QDateTime moment = r.createdAt ? r.createdAt->toLocalTime() : now;
        // Counts calendar days, not spans of 24 hours: a receipt of 23:59:59 yesterday has age 1
        // at 00:00:30 today. A later hour of today still has age 0 and is counted.
        const qint64 age = moment.date().daysTo(today);
        if (age < 0 || age > 29)
            continue;
        if (age == 0) {
            add(f.today, "revenue", r.sum);
            add(f.today, "profit", r.profit);
            add(f.today, "checks", 1);
            add(f.today, "visitors", 1);
            const int hour = moment.time().hour();
            f.hourly[hour] += r.sum;
            // Twelve bars start at nine o'clock, and the ends collect the rest: hour 8 goes to bar
            // 0, hour 12 to bar 3, hour 23 to bar 11.
            f.day[std::clamp(hour - 9, 0, 11)] += r.sum;
            // Without a split the whole sum goes to one tender chosen by the label, and the first
            // match wins. "Сертификат" counts as card; "Перевод" and "Смешанная" match nothing and
            // add to no tender.
            if (!r.payCash) {
                const QString& p = r.payment;
                if (p.contains("Налич"))
                    add(f.tenders, "Наличные", r.sum);
                else if (p.contains("Карт") || p.contains("Серт"))
                    add(f.tenders, "Карточка", r.sum);
                else if (p.contains("долг") || p.contains("Долг"))
                    add(f.tenders, "Долг", r.sum);
                else if (p.contains("Бонус"))
                    add(f.tenders, "Бонусы", r.sum);
            } else {
                // A present cash part marks a split receipt. Its parts are taken as stored, even
                // when they do not add up to the sum.
                add(f.tenders, "Наличные", *r.payCash);
                add(f.tenders, "Карточка", r.payCard.value_or(0));
                add(f.tenders, "Бонусы", r.payBonus.value_or(0));
                add(f.tenders, "Долг", r.payDebt.value_or(0));
            }
            // The separator is a comma with a space, so the decimal comma in "Choy ×0,5" does not
            // break the item.
            for (const QString& raw : r.items.split(", ")) {
                const auto match = pattern.match(raw.trimmed());
                if (!match.hasMatch())
                    continue;
                const QString name = match.captured(1);
                bool readable = false;
                double qty = match.captured(2).replace(',', '.').toDouble(&readable);
                // "1.2.3" passes the pattern but is not a number, and counts as one piece.
                if (!readable || !std::isfinite(qty))
                    qty = 1;
                // Halves round away from zero for each line before adding: 0,5 gives 1, 1,5 gives
                // 2 and 2,4 gives 2.
                const qint64 count = std::llround(qty);
                bool merged = false;
                for (QVariantMap& item : f.topItems) {
                    if (item.value("name").toString() == name) {
                        item["count"] = item.value("count").toLongLong() + count;
                        merged = true;
                        break;
                    }
                }
                if (merged)
                    continue;
                QString emoji = QStringLiteral("🍽️");
                // The first product of that name supplies the picture, and a name absent from the
                // menu keeps the plate.
                for (const Product& p : products) {
                    if (p.name == name) {
                        emoji = p.photo;
                        break;
                    }
                }
                f.topItems.append({{"name", name}, {"emoji", emoji}, {"count", count}, {"sum", qint64(0)}});
            }
        }
        if (age <= 6) {
            static const QStringList names{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
            // Qt numbers the days from Monday as 1, hence the shift to a zero-based position.
            add(f.weekdays, names.at(moment.date().dayOfWeek() - 1), r.sum);
            // The newest day is on the right: today goes to position 6, and age 6 to position 0.
            // The month works the same way with 29.
            f.week[6 - age] += r.sum;
        }
        f.month[29 - age] += r.sum;
    }
    const qint64 revenue = f.today[0].second;
    const qint64 checks = f.today[2].second;
    // The test for no checks avoids a division by zero.
    f.today[4].second = checks < 1 ? 0 : roundedQuotient(revenue, checks);
    // A stable sort leaves dishes with equal counts in the order they were first met, so ties have
    // one definite answer to compare.
    std::stable_sort(f.topItems.begin(), f.topItems.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value("count").toLongLong() > b.value("count").toLongLong();
    });
    return f;
}

// Receipts around every boundary the rules draw: midnights, the 7th and the 30th day, the
// future; refunds, old receipts without a tender split, products the menu does not know, and item
// texts that the pattern takes or refuses.
QList<Receipt> variedReceipts(const QDateTime& now, quint32 seed)
{
    // The same seed gives the same list on each run, so the seed in a failure message is enough to
    // repeat it. Adding or moving a draw changes everything after it.
    QRandomGenerator random(seed);
    const QStringList labels{"Наличные", "Карта", "Сертификат", "В долг", "Долг клиента", "Бонусы", "Перевод",
                             "Смешанная"};
    const QStringList parts{"Choy ×2", "Choy ×0,5", "Qahva ×2,4", "Qahva ×1.2.3", "Non", "Аренда стола (1 ч 15 мин)",
                            "Lagman ×3", "Unknown dish ×1", "A ×2 ×3", "  Somsa ×1,5  ", "Line\nbreak ×2",
                            "Eastern ×٣", "Empty ×", "×4", "Plov ×10", "Plov×1", ""};
    // 8:59:59 and 9:00 lie on both sides of the first bar's start, and 20:59 is in the last bar's
    // own hour.
    const QList<QTime> times{QTime(0, 0), QTime(0, 0, 0, 1), QTime(8, 59, 59), QTime(9, 0), QTime(12, 30),
                             QTime(20, 59), QTime(23, 59, 59, 999)};
    QList<Receipt> receipts;
    qint64 id = 0;
    // Runs from two days in the future to 31 days back, past the last counted age of 29.
    for (int days = -2; days <= 31; ++days) {
        for (const QTime& time : times) {
            if (random.bounded(3) == 0)
                continue;
            Receipt r;
            r.id = ++id;
            const QDateTime local(now.date().addDays(-days), time);
            // One receipt in ten has no time, four hold it in UTC and five in local time, so the
            // conversion is exercised.
            const int form = random.bounded(10);
            if (form == 0)
                r.createdAt = std::nullopt;  // not stored yet: counts now
            else if (form <= 4)
                r.createdAt = local.toUTC();
            else
                r.createdAt = local;
            r.sum = 1000 + random.bounded(90000);
            r.profit = r.sum / 3 - random.bounded(500);
            r.status = random.bounded(8) == 0 ? QStringLiteral("Возврат") : QStringLiteral("Закрыт");
            r.payment = labels.at(random.bounded(labels.size()));
            if (random.bounded(2) == 0) {
                // For a sum of 50001 cash is 25000 and card, when present, 25001, so no unit is
                // lost to the division. Bonus and debt come on top, which makes some splits exceed
                // the sum.
                r.payCash = r.sum / 2;
                if (random.bounded(2) == 0)
                    r.payCard = r.sum - r.sum / 2;
                if (random.bounded(4) == 0)
                    r.payBonus = 300;
                if (random.bounded(4) == 0)
                    r.payDebt = 700;
            }
            QStringList items;
            // Draws none to four items, repeats included. None gives an empty text, which must add
            // no dish.
            for (int n = random.bounded(5); n > 0; --n)
                items.append(parts.at(random.bounded(parts.size())));
            r.items = items.join(", ");
            receipts.prepend(r);  // newest first, as the listener keeps them
        }
    }
    return receipts;
}

struct Moment {
    const char* name;
    const char* timeZone;
    QDate date;
    QTime time;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside Moment. Failures
// then show the name and not raw bytes.
void PrintTo(const Moment& moment, std::ostream* out)
{
    *out << moment.name;
}

class StatsReferenceTest : public ::testing::TestWithParam<Moment> {
protected:
    void SetUp() override
    {
        // The zone belongs to the whole process, so the old value is kept for TearDown(). After
        // the variable changes, tzset() makes the C library read it again.
        _savedTz = qgetenv("TZ");
        qputenv("TZ", GetParam().timeZone);
        tzset();
    }
    void TearDown() override
    {
        // A null array means that the variable was not set at all, which is restored by removing
        // it, not by setting it empty.
        if (_savedTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", _savedTz);
        tzset();
    }

private:
    QByteArray _savedTz;
};

}  // namespace

TEST_P(StatsReferenceTest, GivesTheFiguresOfTheReference)
{
    // Built after SetUp() has switched the zone, so the date and time are local to the case's
    // zone.
    const QDateTime now(GetParam().date, GetParam().time);
    AppState state(PlatformServices{});
    state.setClock([now] { return now; });
    // The menu holds traps: two products named "Choy", of which the first must win, and "A ×2",
    // whose name looks like a quantity.
    state.products = {makeProduct(1, "Choy", 0, "🍵"), makeProduct(2, "Choy", 0, "☕"), makeProduct(3, "Qahva", 0, "🥤"),
                      makeProduct(4, "Plov", 0, "🍛"), makeProduct(5, "A ×2", 0, "🅰️")};
    // One state serves all the seeds, so each rebuild must also clear the figures of the one
    // before.
    for (quint32 seed = 1; seed <= 5; ++seed) {
        state.receipts = variedReceipts(now, seed);
        state.recomputeStatsFromReceipts();
        const Figures expected = reference(state.receipts, state.products, now);
        const Figures got = figuresOf(state);
        // Without receipts of today most figures would be zero on both sides and agree without
        // proving anything.
        ASSERT_GT(expected.today[2].second, 0) << "the fixture has receipts of today";
        EXPECT_EQ(got.today, expected.today) << "seed " << seed;
        EXPECT_EQ(got.hourly, expected.hourly) << "seed " << seed;
        EXPECT_EQ(got.weekdays, expected.weekdays) << "seed " << seed;
        EXPECT_EQ(got.tenders, expected.tenders) << "seed " << seed;
        EXPECT_EQ(got.day, expected.day) << "seed " << seed;
        EXPECT_EQ(got.week, expected.week) << "seed " << seed;
        EXPECT_EQ(got.month, expected.month) << "seed " << seed;
        EXPECT_EQ(got.topItems, expected.topItems) << "seed " << seed;
    }
}

// Berlin's clocks went forward on 31 March 2024 and back on 27 October. On 2 November that long
// day has age 6, the last one in the week chart, so counting by 24 hours instead of by dates could
// move its receipts. The two midnight cases put now at either edge of a day.
INSTANTIATE_TEST_SUITE_P(
    Moments, StatsReferenceTest,
    ::testing::Values(Moment{"afternoon", "Asia/Tashkent", QDate(2024, 5, 15), QTime(14, 30)},
                      Moment{"just_after_midnight", "Asia/Tashkent", QDate(2024, 5, 15), QTime(0, 0, 30)},
                      Moment{"just_before_midnight", "Asia/Tashkent", QDate(2024, 5, 15), QTime(23, 59, 59)},
                      Moment{"day_after_a_23_hour_day", "Europe/Berlin", QDate(2024, 4, 1), QTime(10, 0)},
                      Moment{"week_after_a_25_hour_day", "Europe/Berlin", QDate(2024, 11, 2), QTime(9, 15)}),
    [](const auto& info) { return std::string(info.param.name); });
