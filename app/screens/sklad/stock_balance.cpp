/*
 * Turns ingredients and the goods added on the page into one flat list of balance rows, and
 * derives the filtered list, the total worth, the low count and the display texts from it.
 * stockUnits comes first; the filter, the worth and the count all take a list like the one it
 * returns and leave it unchanged, so a filtered view can be built while the full list still feeds
 * the totals. No state is kept between calls apart from a constant emoji table.
 */
#include "app/screens/sklad/stock_balance.h"

#include "app/models.h"
#include "app/utils/exact_math.h"
#include "app/utils/plural.h"

#include <algorithm>

#include <QHash>

qint64 StockUnit::value() const
{
    return roundedProduct(cost, quantity);
}

QString StockUnit::kindLabel() const
{
    return kind == QStringLiteral("ing") ? QStringLiteral("Ингредиент") : QStringLiteral("Товар");
}

QString ingredientEmoji(const QString& name)
{
    // Built on the first call and reused. The lookup is exact, trailing spaces included, so "Кофе
    // зерновой " needs its own entry beside "Кофе зерновой".
    static const QHash<QString, QString> emojis{
        {QStringLiteral("Рис лазер"), QStringLiteral("🍚")},
        {QStringLiteral("Рис девзира"), QStringLiteral("🍚")},
        {QStringLiteral("Морковь жёлтая"), QStringLiteral("🥕")},
        {QStringLiteral("Морковь"), QStringLiteral("🥕")},
        {QStringLiteral("Говядина"), QStringLiteral("🥩")},
        {QStringLiteral("Баранина"), QStringLiteral("🍖")},
        {QStringLiteral("Курица"), QStringLiteral("🍗")},
        {QStringLiteral("Лук репчатый"), QStringLiteral("🧅")},
        {QStringLiteral("Масло растительное"), QStringLiteral("\U0001F6E2\uFE0F")},
        {QStringLiteral("Масло хлопковое"), QStringLiteral("\U0001F6E2\uFE0F")},
        {QStringLiteral("Чай чёрный (сухой)"), QStringLiteral("🍵")},
        {QStringLiteral("Чай листовой"), QStringLiteral("🍵")},
        {QStringLiteral("Мука"), QStringLiteral("🌾")},
        {QStringLiteral("Помидоры"), QStringLiteral("🍅")},
        {QStringLiteral("Огурцы"), QStringLiteral("🥒")},
        {QStringLiteral("Картофель"), QStringLiteral("🥔")},
        {QStringLiteral("Кока-Кола 0,5 (бут)"), QStringLiteral("🥤")},
        {QStringLiteral("Кофе зерновой"), QStringLiteral("\u2615")},
        {QStringLiteral("Кофе зерновой "), QStringLiteral("\u2615")},
        {QStringLiteral("Сахар"), QStringLiteral("🧂")},
        {QStringLiteral("Соль"), QStringLiteral("🧂")},
        {QStringLiteral("Специи для плова"), QStringLiteral("🧂")},
        {QStringLiteral("Лапша для лагмана"), QStringLiteral("🍜")},
    };
    return emojis.value(name, QStringLiteral("📦"));
}

QList<StockUnit> stockUnits(const QList<Ingredient>& ingredients, const QList<LocalGoods>& goods)
{
    QList<StockUnit> units;
    units.reserve(ingredients.size() + goods.size());
    // The rows are filled by position, so the values must follow the field order of StockUnit.
    // Quantity and limit are both doubles: swapping them would still compile, but would turn isLow
    // around.
    for (const Ingredient& i : ingredients)
        units.append({QStringLiteral("ing"), ingredientEmoji(i.name), i.name, i.unit, i.stock, i.limit, i.costPerUnit});
    for (const LocalGoods& g : goods)
        units.append({QStringLiteral("prod"), g.emoji, g.name, g.unit, g.qty, g.limit, g.cost});
    return units;
}

QList<StockUnit> filteredUnits(const QList<StockUnit>& units, const QString& filter)
{
    QList<StockUnit> kept;
    for (const StockUnit& u : units) {
        // A filter that is none of "low", "ing" and "prod" keeps every row, which is how "all"
        // works.
        const bool keep = filter == QStringLiteral("low") ? u.isLow()
                          : filter == QStringLiteral("ing") || filter == QStringLiteral("prod") ? u.kind == filter
                                                                                                 : true;
        if (keep)
            kept.append(u);
    }
    return kept;
}

qint64 stockWorth(const QList<StockUnit>& units)
{
    qint64 total = 0;
    // Rows are rounded before they are added: two rows of 0.5 × 1 count as 1 + 1 = 2, not 1.
    for (const StockUnit& u : units)
        total = saturatingAdd(total, u.value());
    return total;
}

int lowCount(const QList<StockUnit>& units)
{
    // Uses the same isLow test as the "low" filter, so this count equals the length of that
    // filtered list.
    return int(std::count_if(units.begin(), units.end(), [](const StockUnit& u) { return u.isLow(); }));
}

QString lowWarningText(int count)
{
    return QStringLiteral("%1 %2 ниже лимита — пополните запасы")
        .arg(count)
        .arg(ruPlural(count, QStringLiteral("позиция"), QStringLiteral("позиции"), QStringLiteral("позиций")));
}

QString stockDayStamp(const QDate& date)
{
    // The 2, 10 and '0' are width, base and padding. An invalid date has day and month 0 and gives
    // "00.00".
    return QStringLiteral("%1.%2").arg(date.day(), 2, 10, QLatin1Char('0')).arg(date.month(), 2, 10, QLatin1Char('0'));
}
