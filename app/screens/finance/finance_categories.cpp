/*
 * Joins the default categories with those on the board into rows for display. Kind and switches
 * are looked up by name, not by entry, so two rows with the same name show the same kind and the
 * same switch positions.
 */
#include "app/screens/finance/finance_categories.h"

#include "app/screens/finance/finance_figures.h"

namespace finance {

bool CategoryBoard::add(const QString& name, const QString& type)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    added.append({trimmed, type});
    // insert replaces a stored value, so adding a name again, or one equal to a default, turns
    // both of its switches back on.
    onKassa.insert(trimmed, true);
    inPnl.insert(trimmed, true);
    return true;
}

bool isIncomeCategory(const QString& name)
{
    return name.contains(QStringLiteral("доход"));
}

bool categoryIsIncome(const QString& name, const CategoryBoard& board)
{
    for (const AddedCategory& entry : board.added)
        if (entry.name == name)
            return entry.type == kIncomeKind;
    return isIncomeCategory(name);
}

QList<CategoryRow> categoryRows(const QStringList& defaults, const CategoryBoard& board)
{
    QStringList names = defaults;
    for (const AddedCategory& entry : board.added)
        names.append(entry.name);
    QList<CategoryRow> rows;
    for (const QString& name : names)
        rows.append({name, emojiFor(name), categoryIsIncome(name, board), board.onKassa.value(name, true),
                     board.inPnl.value(name, true)});
    return rows;
}

}  // namespace finance
