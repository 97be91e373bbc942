// This register's change of an open check applied to the newer version another register stored.
#include "app/register/open_check_merge.h"

#include <QVariantList>
#include <gtest/gtest.h>

namespace {

// The cases reuse one id for the same dish in base, local and remote, so a line can be followed
// across the three versions.
QVariantMap line(const char* id, const char* name, double qty)
{
    return {{"lineId", id}, {"name", name}, {"qty", qty}};
}

QVariantMap check(QVariantList lines, qint64 guests = 2, QVariant comment = {})
{
    // The number is the same in each version, so the tests vary just the lines, guests and
    // comment.
    return {{"number", 3}, {"guests", guests}, {"comment", comment}, {"lines", lines}};
}

// "Чай×1, Капучино×3": the lines as name×qty, in order.
QString linesText(const QVariantMap& merged)
{
    QStringList out;
    // A whole quantity prints without decimals, so 4.0 gives "×4".
    for (const QVariant& entry : merged.value("lines").toList())
        out.append(QStringLiteral("%1×%2").arg(entry.toMap().value("name").toString()).arg(entry.toMap().value("qty").toDouble()));
    return out.join(QStringLiteral(", "));
}

struct MergeCase {
    const char* name;
    QVariantMap base;
    QVariantMap local;
    QVariantMap remote;
    // Expected linesText() of the merge; order counts: the remote lines come first, then those
    // added locally.
    const char* lines;
};

TEST(OpenCheckMerge, NoLineEitherRegisterAddedIsLost)
{
    const QVariantMap plov = line("p", "Плов", 1);
    // Quantities merge by difference: base 1, local 2, remote 3 gives 3 + (2 - 1) = 4. With an
    // empty base, Плов×1 on both sides stays 1 rather than becoming 2.
    const QList<MergeCase> cases = {
        {"both added", check({plov}), check({plov, line("t", "Чай", 1)}), check({plov, line("c", "Капучино", 3)}),
         "Плов×1, Капучино×3, Чай×1"},
        {"quantities add up", check({plov}), check({line("p", "Плов", 2)}), check({line("p", "Плов", 3)}), "Плов×4"},
        {"removed here", check({plov, line("t", "Чай", 1)}), check({plov}), check({plov, line("t", "Чай", 1), line("c", "Капучино", 1)}),
         "Плов×1, Капучино×1"},
        {"removed there", check({plov, line("t", "Чай", 1)}), check({plov, line("t", "Чай", 2)}), check({line("t", "Чай", 1)}),
         "Чай×2"},
        {"no known base", QVariantMap(), check({plov, line("t", "Чай", 1)}), check({plov, line("c", "Капучино", 1)}),
         "Плов×1, Капучино×1, Чай×1"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesText(mergeOpenCheck(c.base, c.local, c.remote)), QString::fromUtf8(c.lines));
    }
}

TEST(OpenCheckMerge, AFieldChangedHereWinsTheOthersComeFromTheNewerVersion)
{
    // Guests went from 2 to 4 here and to 3 there, so 4 wins; the comment is unset in base and
    // local, so the remote text is kept.
    const QVariantMap merged = mergeOpenCheck(check({}, 2), check({}, 4), check({}, 3, "у окна"));
    EXPECT_EQ(merged.value("guests").toLongLong(), 4);
    EXPECT_EQ(merged.value("comment").toString(), "у окна");
}

}  // namespace
