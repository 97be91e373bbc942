// The staff and client reports' rankings and texts, without a window.
#include "app/screens/stats/people_figures.h"

#include <gtest/gtest.h>

namespace {

// Only these three fields are set, because the rankings tested here read nothing else from an
// employee.
Employee employee(const QString& name, qint64 revenue, qint64 checks)
{
    Employee e;
    e.name = name;
    e.revenue = revenue;
    e.checks = checks;
    return e;
}

TEST(StaffReport, ThePluralOfCheck)
{
    // The last digit picks the word, except that 11 to 14 take the many form, also after a
    // hundred: 111 gives "чеков" but 101 "чек". Negative counts fit a remainder brought up to
    // 0..9: -1 counts as 9, -9 as 1. A plain C++ % would give -1 and -9.
    const struct {
        qint64 n;
        const char* word;
    } cases[] = {{0, "чеков"},   {1, "чек"},    {2, "чека"},   {4, "чека"},   {5, "чеков"},  {11, "чеков"},
                 {12, "чеков"},  {14, "чеков"}, {20, "чеков"}, {21, "чек"},   {22, "чека"},  {101, "чек"},
                 {111, "чеков"}, {112, "чеков"}, {114, "чеков"}, {122, "чека"}, {-1, "чеков"}, {-9, "чек"}};
    for (const auto& c : cases)
        EXPECT_EQ(stats::checksWord(c.n), QString::fromUtf8(c.word)) << c.n;
}

TEST(StaffReport, RanksByRevenueWithTheAverageCheck)
{
    const QList<stats::EmployeeRow> rows = stats::employeeRows(
        {employee("Бек", 0, 0), employee("Анна", 1000001, 3), employee("Вера", 50000, 1)});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, "Анна");
    EXPECT_EQ(rows[2].name, "Бек");
    // 1 000 001 / 3 is 333 333.67, so the average is rounded, not cut. A non-breaking space stands
    // before the currency.
    EXPECT_EQ(stats::employeeLine(rows[0]), "3 чека · средний 333 334\u00a0сум");
    EXPECT_EQ(stats::employeeLine(rows[1]), "1 чек · средний 50 000\u00a0сум");
    // No checks must give an average of 0 and not divide by zero.
    EXPECT_EQ(stats::employeeLine(rows[2]), "0 чеков · средний 0\u00a0сум");
    EXPECT_TRUE(stats::hasBestEmployee(rows));
    EXPECT_FALSE(stats::showsFirstSalesNote(rows));

    // The two answers aren't opposites: in the third case nobody has earned more than zero, so
    // there is no best, yet the figures aren't all zero, so the note stays away too.
    const struct {
        QList<Employee> staff;
        bool best;
        bool note;
    } cases[] = {
        {{employee("Бек", 0, 0), employee("Вера", 0, 0)}, false, true},
        {{}, false, true},
        {{employee("Бек", 0, 1), employee("Вера", -20000, -1)}, false, false},  // refunds drove one below zero
        {{employee("Бек", 10, 1)}, true, false},
    };
    for (const auto& c : cases) {
        const QList<stats::EmployeeRow> r = stats::employeeRows(c.staff);
        EXPECT_EQ(stats::hasBestEmployee(r), c.best) << c.staff.size();
        EXPECT_EQ(stats::showsFirstSalesNote(r), c.note) << c.staff.size();
    }
}

TEST(StaffReport, Initials)
{
    // Two or more words give the first letters of the first two, a single word its first two
    // letters, and an empty name a question mark. Extra spaces don't count as words.
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {{"Иван Петров", "ИП"}, {"  иван   петров  ", "ИП"}, {"Анна", "АН"}, {"я", "Я"}, {"", "?"},
                 {"Анна Мария Ли", "АМ"}};
    for (const auto& c : cases)
        EXPECT_EQ(stats::employeeInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;
}

TEST(ClientsReport, RankedBySpendingWithGroupAndPhone)
{
    Client a;
    a.name = "Азиз";
    a.group = "VIP";
    a.phone = "+998901234567";
    a.totalSpent = 500000;
    Client b;
    b.name = "Бобур";
    b.totalSpent = 0;
    b.phone = "+998907654321";
    Client c;
    c.name = "Вали";
    c.group = "Постоянные";
    c.totalSpent = 700000;
    const QList<Client> ranked = stats::clientRanking({a, b, c});
    ASSERT_EQ(ranked.size(), 3);
    EXPECT_EQ(ranked[0].name, "Вали");
    EXPECT_EQ(ranked[2].name, "Бобур");  // spent nothing, still listed
    // The separator stays even when the group or the phone is empty, as the next two lines show.
    EXPECT_EQ(stats::clientLine(a), "VIP · +998901234567");
    EXPECT_EQ(stats::clientLine(b), " · +998907654321");
    EXPECT_EQ(stats::clientLine(c), "Постоянные · ");
}

}  // namespace
