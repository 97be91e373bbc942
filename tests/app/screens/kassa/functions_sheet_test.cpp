// The register's functions sheet: who sees and may use what, the figures of its rows and of the
// X report, and its entries over a real state (pages, switches, sort, drawer, logout, printing).
#include "app/screens/finance/finance_screen.h"
#include "app/screens/kassa/functions/functions_sheet.h"
#include "app/register/functions_sheet_figures.h"
#include "app/screens/kassa/functions/functions_sheet_pages.h"
#include "app/screens/kassa/functions/functions_sheet_switch.h"
#include "app/screens/kassa/functions/functions_sheet_x_report.h"
#include "app/screens/sklad/sklad_screen.h"
#include "app/screens/sklad/supply_form.h"
#include "app/printing/printer_report_bytes.h"
#include "app/utils/format.h"
#include "app/widgets/chips.h"
#include "tests/app/screens/kassa/functions_sheet_test_support.h"

#include <QComboBox>

namespace {

// --- Figures ----------------------------------------------------------------------------------

TEST(FunctionsFigures, PrivilegedRolesAreExact)
{
    // Only an exact match counts: another letter case ("Admin", "владелец") or one trailing space
    // ("Управляющий ") is enough to lose the privilege, and an empty role has none.
    const struct {
        const char* role;
        bool privileged;
    } cases[] = {
        {"admin", true},           {"Владелец", true},     {"Управляющий", true}, {"Администратор зала", true},
        {"Официант", false},       {"Повар", false},       {"Admin", false},      {"владелец", false},
        {"Управляющий ", false},   {"", false},
    };
    for (const auto& c : cases) {
        Employee e;
        // The literals are Cyrillic UTF-8, so they are decoded explicitly before the comparison;
        // the raw bytes are used only for the failure message.
        e.role = QString::fromUtf8(c.role);
        EXPECT_EQ(isPrivilegedCashier(e), c.privileged) << c.role;
    }
    EXPECT_FALSE(isPrivilegedCashier(std::nullopt));  // a locked register
}

TEST(FunctionsFigures, ShiftAndDebtSubtitles)
{
    // A fixed "now" makes the elapsed times exact: 09:45 to 11:50 is 125 minutes, shown as 2 ч 5
    // мин, while 11:05 to 11:50 is 45 minutes and the hours part is dropped.
    const QDateTime now(QDate(2024, 5, 15), QTime(11, 50));
    // Without a shift the subtitle falls back to the cash amount; with an open one it shows
    // number, start and duration, and the amount does not appear.
    EXPECT_EQ(shiftRowSubtitle(std::nullopt, 120000, now), QStringLiteral("Наличные в ящике: ") + sum(120000));
    Shift open;
    open.id = 3;
    open.openedAt = QDateTime(QDate(2024, 5, 15), QTime(9, 45));
    EXPECT_EQ(shiftRowSubtitle(open, 0, now), QStringLiteral("Смена №3 · с 09:45 · 2 ч 5 мин"));
    open.openedAt = QDateTime(QDate(2024, 5, 15), QTime(11, 5));
    EXPECT_EQ(shiftRowSubtitle(open, 0, now), QStringLiteral("Смена №3 · с 11:05 · 45 мин"));

    EXPECT_EQ(debtsRowSubtitle(0), QStringLiteral("Долгов нет"));
    // A total below zero reads as no debts instead of a negative sum; 1 is the smallest total that
    // brings the amount out.
    EXPECT_EQ(debtsRowSubtitle(-300), QStringLiteral("Долгов нет"));
    EXPECT_EQ(debtsRowSubtitle(1), QStringLiteral("Общий долг: ") + sum(1));
    EXPECT_EQ(debtsRowSubtitle(75000), QStringLiteral("Общий долг: ") + sum(75000));
}

TEST(FunctionsFigures, OnlyChecksWithLinesCountForTheLogoutWarning)
{
    const QDateTime at(QDate(2024, 5, 15), QTime(10, 0));
    CheckDoc empty(1, at);
    CheckDoc filled(2, at);
    CheckLine line;
    line.product.name = QStringLiteral("Чай");
    // A line with just a product name is enough for the check to count, since what matters is that
    // lines exist, not their quantity or price.
    filled.lines.append(line);
    EXPECT_EQ(checksWithLines({empty, filled}), 1);
    EXPECT_EQ(checksWithLines({empty, empty}), 0);
    EXPECT_EQ(checksWithLines({filled, filled}), 2);
}

TEST(FunctionsFigures, MovingCategoriesSwapsNeighboursWithinTheList)
{
    // Reduces a list to its names so that the whole order can be compared after each move.
    auto names = [](const QList<Category>& list) {
        QStringList out;
        for (const Category& c : list)
            out.append(c.name);
        return out;
    };
    QList<Category> list{{1, "A"}, {2, "B"}, {3, "C"}};
    // A step off either end returns false and must leave the order untouched, which the comparison
    // below confirms.
    EXPECT_FALSE(moveCategory(list, 0, -1));
    EXPECT_FALSE(moveCategory(list, 2, +1));
    EXPECT_EQ(names(list), (QStringList{"A", "B", "C"}));
    // From A B C, index 0 moved by +1 gives B A C; index 2 moved by -1 then swaps A with C and
    // gives B C A. The list carries over from one step to the next.
    EXPECT_TRUE(moveCategory(list, 0, +1));
    EXPECT_EQ(names(list), (QStringList{"B", "A", "C"}));
    EXPECT_TRUE(moveCategory(list, 2, -1));
    EXPECT_EQ(names(list), (QStringList{"B", "C", "A"}));
    QList<Category> none;
    // In an empty list even index 0 is out of range, so the move has to be refused before any
    // element is touched.
    EXPECT_FALSE(moveCategory(none, 0, 1));
}

TEST(FunctionsFigures, XReportRowsTreatAMissingTenderAsZeroAndKeepSigns)
{
    // "visitors" is declared but never set, and the expected report has no row for it.
    OrderedTotals today(QStringList{"revenue", "profit", "checks", "visitors", "avgCheck"});
    today.set("revenue", 125000);
    today.set("profit", -2500);  // a refund of a sale made yesterday can push it below zero
    today.set("checks", 3);
    today.set("avgCheck", 41667);
    OrderedTotals split(QStringList{"Наличные", "Карточка"});  // no "Долг", no "Бонусы"
    split.set("Наличные", 100000);
    split.set("Карточка", 25000);
    // The order of the rows is part of the check. The dash pair divides the day's totals from the
    // tenders, and the two tenders absent from the split still get a row with 0. The profit is
    // written out literally, so both its minus sign and its digit grouping are pinned.
    const QList<std::pair<QString, QString>> expected{
        {"Vyruchka", groupNum(125000)}, {"Cheki", "3"},       {"Sredniy chek", groupNum(41667)},
        {"Pribyl", "-2 500"},           {"-", "-"},           {"Nalichnymi", groupNum(100000)},
        {"Kartochkoy", groupNum(25000)}, {"V dolg", "0"},     {"Bonusami", "0"},
    };
    const QList<ReportRow> rows = xReportRows(today, split);
    // Stops here on a size mismatch, because the loop below indexes both lists by the same number.
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].l, expected[i].first) << i;
        EXPECT_EQ(rows[i].r, expected[i].second) << i;
    }
    // An empty name still occupies the first line, so the period stays on the second; its end
    // comes from the given time (18:07) and its start is 09:00.
    EXPECT_EQ(xReportLines("", QDateTime(QDate(2024, 5, 15), QTime(18, 7))),
              (QStringList{"", "Segodnya 09:00 - 18:07"}));
}

// --- The sheet --------------------------------------------------------------------------------

class FunctionsSheetTest : public SheetsFixture {
protected:
    // Looks only inside the route that topRoute() returns, so it gives null once the sheet has
    // closed or another route has taken its place. The tests rely on that null to tell whether the
    // sheet is still there.
    QWidget* sheet() const
    {
        ModalRoute* route = topRoute();
        return route ? route->findChild<QWidget*>(QStringLiteral("functionsSheet")) : nullptr;
    }

    // Group titles in the order findChildren meets them, which lets the tests compare order as
    // well as presence. With no sheet the list is empty, so a comparison fails instead of
    // crashing.
    QStringList groups() const
    {
        QStringList out;
        if (QWidget* s = sheet())
            for (QWidget* g : s->findChildren<QWidget*>(QStringLiteral("group")))
                out.append(g->accessibleName());
        return out;
    }

    // Accessible names of the buttons in one group. An empty result can mean a missing sheet, a
    // missing group or a group without buttons.
    QStringList rowsOf(const QString& group) const
    {
        QStringList out;
        if (QWidget* s = sheet())
            for (QWidget* g : s->findChildren<QWidget*>(QStringLiteral("group")))
                if (g->accessibleName() == group)
                    for (QAbstractButton* b : g->findChildren<QAbstractButton*>())
                        out.append(b->accessibleName());
        return out;
    }

    // Whether the row draws its top line (FunctionRow keeps it as a paint detail): the line is a
    // row-wide pixel in the line colour at the top.
    bool hasTopLine(const QString& title) const
    {
        // A missing row also yields false, so a negative result means something only after rowsOf
        // has shown that the row exists.
        QAbstractButton* row = button(sheet(), title);
        if (!row)
            return false;
        // The row is rendered off screen and one pixel is sampled: the top edge at mid-width, away
        // from the corners. The colour must equal the theme's line colour exactly.
        const QImage image = row->grab().toImage();
        return image.pixelColor(row->width() / 2, 0) == AppTheme::color(AppTheme::line);
    }

    // Tests that change the state call this again, so that the entries are checked on a newly
    // opened sheet.
    void open(KassaController& kassa) { showFunctionsSheet(registerPage, kassa, printing); }
};

TEST_F(FunctionsSheetTest, WaiterSeesNoRegisterSettingsAndGetsTheLockToast)
{
    KassaController& kassa = registerWith(QStringLiteral("Официант"));
    open(kassa);
    EXPECT_EQ(groups(), (QStringList{"Смена и отчёты", "Приложения", "Оборудование", "Другое"}));
    EXPECT_EQ(rowsOf("Смена и отчёты"), (QStringList{"Открыть смену", "X-отчёт", "Должники"}));

    // Refusals come in two forms: the shift row shows the toast over the open sheet, while the X
    // report and sort rows close the sheet as well. That is why the sheet is reopened before the
    // sort row is tried.
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Открыть смену")));
    EXPECT_EQ(toastText(), QStringLiteral("Доступно администратору и управляющему"));
    ASSERT_NE(sheet(), nullptr);  // the sheet stays open
    // The toast alone would not prove the refusal; the state must also have stayed without a
    // shift.
    EXPECT_FALSE(state->currentShift.has_value());

    ASSERT_TRUE(tap(sheet(), QStringLiteral("X-отчёт")));
    EXPECT_EQ(openRoutes(), 0);  // closed, and no report
    EXPECT_EQ(toastText(), QStringLiteral("Доступно администратору и управляющему"));

    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Режим сортировки")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(toastText(), QStringLiteral("Доступно администратору и управляющему"));
}

TEST_F(FunctionsSheetTest, OwnerSeesEveryGroupInOrder)
{
    KassaController& kassa = registerWith(QStringLiteral("Владелец"));
    // An open shift turns the first row of its group from opening into closing with the Z report.
    // It has to exist before the sheet is opened here.
    state->openShift(10000);
    open(kassa);
    EXPECT_EQ(groups(), (QStringList{"Настройки кассы", "Смена и отчёты", "Управление", "Приложения", "Оборудование",
                                     "Другое"}));
    EXPECT_EQ(rowsOf("Настройки кассы"), (QStringList{"Почасовая аренда столов", "Спрашивать число гостей"}));
    EXPECT_EQ(rowsOf("Смена и отчёты"), (QStringList{"Закрыть смену · Z-отчёт", "X-отчёт", "Должники"}));
    EXPECT_EQ(rowsOf("Управление"),
              (QStringList{"Статистика", "Финансы", "Меню", "Сотрудники", "Маркетинг", "Настройки"}));
    EXPECT_EQ(rowsOf("Приложения"), (QStringList{"Инвентаризация", "Поставка", "Накладная с фото AI"}));
    EXPECT_EQ(rowsOf("Оборудование"), (QStringList{"Устройства (принтер чеков)", "Открыть денежный ящик"}));
    EXPECT_EQ(rowsOf("Другое"),
              (QStringList{"Режим сортировки", "Заблокировать (PIN)", "Выйти из аккаунта"}));
    const QStringList shown = texts(sheet());
    // The shift starts and the sheet reads the time at the same test moment, 14:30, hence a
    // duration of zero minutes.
    EXPECT_TRUE(shown.contains(QStringLiteral("Смена №1 · с 14:30 · 0 мин")));
    // The first row of a group has no line above it and the following rows do. The logout row is
    // the exception: it is last in its group and still has none.
    EXPECT_FALSE(hasTopLine(QStringLiteral("Закрыть смену · Z-отчёт")));
    EXPECT_TRUE(hasTopLine(QStringLiteral("X-отчёт")));
    EXPECT_FALSE(hasTopLine(QStringLiteral("Статистика")));
    EXPECT_TRUE(hasTopLine(QStringLiteral("Финансы")));
    EXPECT_FALSE(hasTopLine(QStringLiteral("Выйти из аккаунта")));
}

TEST_F(FunctionsSheetTest, ManagementFollowsTheSignedInUserAndPrivilegeTheCashier)
{
    // The cashier is a manager, the signed-in user a cook: register functions yes, pages of a cook.
    KassaController& kassa = registerWith(QStringLiteral("Управляющий"));
    // Set after registerWith, which gives both users the same role; this replaces the signed-in
    // user alone and leaves the cashier logged in as a manager.
    state->currentEmployee = employee(2, QStringLiteral("Повар"), QStringLiteral("Повар"));
    open(kassa);
    EXPECT_TRUE(groups().contains(QStringLiteral("Настройки кассы")));
    EXPECT_EQ(rowsOf("Управление"), (QStringList{"Меню"}));
    EXPECT_FALSE(hasTopLine(QStringLiteral("Меню")));

    // A role that is granted none of the six pages: no group at all.
    ModalRoute::closeFrom(sheet());
    testsupport::drainEvents();
    state->currentEmployee = employee(3, QStringLiteral("Гость"), QStringLiteral("Официант"));
    open(kassa);
    EXPECT_FALSE(groups().contains(QStringLiteral("Управление")));
}

TEST_F(FunctionsSheetTest, LockedRegisterCountsNobodyAsPrivileged)
{
    KassaController& kassa = registerWith(QStringLiteral("Владелец"));
    // The owner has logged in, but locking empties the cashier, so the settings group disappears
    // and the shift row refuses just as it does for a waiter.
    kassa.lock();
    open(kassa);
    EXPECT_FALSE(groups().contains(QStringLiteral("Настройки кассы")));
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Открыть смену")));
    EXPECT_EQ(toastText(), QStringLiteral("Доступно администратору и управляющему"));
}

TEST_F(FunctionsSheetTest, WithoutCashShiftsXReportLeadsItsGroupWithoutALine)
{
    KassaController& kassa = registerWith(QStringLiteral("Владелец"));
    // With shifts off there is no shift row and the X report moves up to first place. The line
    // follows the position in the group, not the entry itself.
    state->cashShiftsEnabled = false;
    open(kassa);
    EXPECT_EQ(rowsOf("Смена и отчёты"), (QStringList{"X-отчёт", "Должники"}));
    EXPECT_FALSE(hasTopLine(QStringLiteral("X-отчёт")));
}

TEST_F(FunctionsSheetTest, DebtorsRowShowsTheTotalAndACountBadge)
{
    KassaController& kassa = registerWith(QStringLiteral("Официант"));
    open(kassa);
    EXPECT_TRUE(texts(sheet()).contains(QStringLiteral("Долгов нет")));
    // Without debtors the badge is not created at all, rather than shown with a zero.
    EXPECT_EQ(sheet()->findChild<StatusBadge*>(QStringLiteral("debtorsBadge")), nullptr);
    ModalRoute::closeFrom(sheet());
    testsupport::drainEvents();

    // Debts of 10000, 20000 and 30000 add up to the 60000 expected in the subtitle, while the
    // badge counts the clients and shows 3.
    for (qint64 id : {1, 2, 3}) {
        Client c = makeClient(id, QStringLiteral("Клиент %1").arg(id));
        c.debt = id * 10000;
        state->clients.append(c);
    }
    open(kassa);
    EXPECT_TRUE(texts(sheet()).contains(QStringLiteral("Общий долг: ") + sum(60000)));
    auto* badge = sheet()->findChild<StatusBadge*>(QStringLiteral("debtorsBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->label(), QStringLiteral("3"));
    EXPECT_EQ(badge->foreground(), AppTheme::color(AppTheme::danger));

    ASSERT_TRUE(tap(sheet(), QStringLiteral("Должники")));
    ModalRoute* list = topRoute();
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->findChild<QWidget*>(QStringLiteral("debtorsBody")), nullptr);
    // One open route means the debtors list replaced the sheet instead of stacking on top of it.
    EXPECT_EQ(openRoutes(), 1);
}

TEST_F(FunctionsSheetTest, At919PixelsSheetsAndPagesTakeTheFullWidthAt920TheyAreCentred)
{
    KassaController& kassa = registerWith(QStringLiteral("Владелец"));
    // The two widths sit on either side of the layout switch. Both passes share one window and
    // navigator, so each must go back to depth 1 before the next begins.
    for (const int width : {919, 920}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        testsupport::drainEvents();
        open(kassa);
        ModalRoute* route = topRoute();
        ASSERT_NE(route, nullptr);
        if (width == 919) {
            // QRect::bottom() is top plus height minus 1, so a panel touching the lower edge of
            // the 800-pixel window ends at 799.
            EXPECT_EQ(route->panel()->geometry().bottom(), window->height() - 1);  // a bottom sheet
        } else {
            EXPECT_EQ(route->panel()->width(), 470);  // a centred dialog
            // At 920 the dialog leaves 450 pixels free, so it starts at x = 225.
            EXPECT_EQ(route->panel()->x(), (width - 470) / 2);
            EXPECT_LT(route->panel()->geometry().bottom(), window->height() - 1);
        }
        ASSERT_TRUE(tap(sheet(), QStringLiteral("Финансы")));
        EXPECT_EQ(navigator->depth(), 2);
        QWidget* page = navigator->top();
        // findChild searches descendants, never the object itself. At 919 the page is the finance
        // screen, so this is null and the cast below supplies it; at 920 the screen is found
        // inside the centring page.
        auto* finance = page->findChild<FinanceScreen*>();
        if (width == 919) {
            EXPECT_NE(qobject_cast<FinanceScreen*>(page), nullptr);  // the screen itself
        } else {
            ASSERT_NE(finance, nullptr);  // inside a centred box of at most 900
            EXPECT_EQ(finance->maximumWidth(), 900);
        }
        FinanceScreen* screen = finance ? finance : qobject_cast<FinanceScreen*>(page);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(texts(screen).contains(QStringLiteral("Финансы")));
        ASSERT_TRUE(tap(screen, QStringLiteral("‹ Ещё")));
        EXPECT_EQ(navigator->depth(), 1);
    }
}

TEST_F(FunctionsSheetTest, EveryManagementEntryOpensItsPageWithItsLimit)
{
    KassaController& kassa = registerWith(QStringLiteral("Владелец"));
    // The window stays 1000 wide here, above the switch to centred pages. The limits are read from
    // maximumWidth, so even the 1100 one can be checked without a wider window. The stock entry is
    // the one whose page title differs from its row.
    const struct {
        const char* row;
        const char* title;
        int maxWidth;
    } cases[] = {
        {"Статистика", "Статистика", 1000}, {"Финансы", "Финансы", 900},     {"Меню", "Меню", 1000},
        {"Сотрудники", "Сотрудники", 1100}, {"Маркетинг", "Маркетинг", 1000}, {"Настройки", "Настройки", 720},
        {"Инвентаризация", "Склад", 760},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        open(kassa);
        ASSERT_TRUE(tap(sheet(), QString::fromUtf8(c.row)));
        ASSERT_EQ(navigator->depth(), 2);
        // The screen, centred alone inside the pushed page.
        auto* screen = navigator->top()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->maximumWidth(), c.maxWidth);
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QString::fromUtf8(c.title));
        // Returns to the register page; otherwise the next pass would find a depth of 3 instead of
        // 2.
        navigator->pop();
        testsupport::drainEvents();
    }
}

// At a wide window the stock page's column holds all its tabs beside the add square: the last
// chip draws its whole border, not cut by the end of the row.
TEST_F(FunctionsSheetTest, StockPageShowsEveryTabAtAWideWindow)
{
    KassaController& kassa = registerWith(QStringLiteral("Владелец"));
    window->resize(1366, 768);
    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Инвентаризация")));
    auto* stock = navigator->top()->findChild<SkladScreen*>();
    ASSERT_NE(stock, nullptr);
    // Lets the new page finish its layout, since the pixel position below depends on final
    // geometry.
    testsupport::drainEvents();
    auto* tabs = stock->findChild<ChipRow*>();
    ASSERT_NE(tabs, nullptr);
    Chip* last = tabs->chip(QStringLiteral("sup"));
    ASSERT_NE(last, nullptr);
    // The whole window is grabbed, not the chip: a widget grabbed by itself is drawn complete even
    // where its parents clip it on screen.
    const QImage shown = window->grab().toImage();
    // The chip's last pixel column at half height, away from its corners, translated to window
    // coordinates to match the image.
    const QPoint right = last->mapTo(window.get(), QPoint(last->width() - 1, last->height() / 2));
    const QColor edge = shown.pixelColor(right);
    const QColor line = AppTheme::color(AppTheme::line);
    // The channel differences are summed and up to 12 is allowed, for example 4 each in red, green
    // and blue, so a slightly blended border still passes.
    EXPECT_LE(std::abs(edge.red() - line.red()) + std::abs(edge.green() - line.green()) + std::abs(edge.blue() - line.blue()), 12)
        << "chip ends at " << right.x() << ", row ends at " << tabs->mapTo(window.get(), QPoint(tabs->width(), 0)).x();
}

TEST_F(FunctionsSheetTest, RegisterSwitchesFlipAndTheSheetStaysOpen)
{
    KassaController& kassa = registerWith(QStringLiteral("Администратор зала"));
    // The two settings start in opposite positions, so the test covers switching off as well as
    // switching on.
    state->hourlyRentEnabled = true;
    state->askGuests = false;
    open(kassa);
    QAbstractButton* rent = button(sheet(), QStringLiteral("Почасовая аренда столов"));
    ASSERT_NE(rent, nullptr);
    auto* rentSwitch = rent->findChild<SheetSwitch*>();
    ASSERT_NE(rentSwitch, nullptr);
    EXPECT_TRUE(rentSwitch->isOn());
    // Clicked directly instead of through tap(), so no events are processed in between: the state
    // and the switch must both have changed by the time click() returns.
    rent->click();
    EXPECT_FALSE(state->hourlyRentEnabled);
    EXPECT_FALSE(rentSwitch->isOn());
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Спрашивать число гостей")));
    EXPECT_TRUE(state->askGuests);
    EXPECT_TRUE(button(sheet(), QStringLiteral("Спрашивать число гостей"))->findChild<SheetSwitch*>()->isOn());
    EXPECT_NE(sheet(), nullptr);
}

TEST_F(FunctionsSheetTest, SortDialogMovesCategoriesInMemoryAndNotifies)
{
    KassaController& kassa = registerWith(QStringLiteral("admin"));
    state->categories = {{1, "Напитки"}, {2, "Выпечка"}, {3, "Горячее", 0xFF000000, true}};
    int notified = 0;
    // Counts the change signals, to tell a real move from a refused one.
    QObject::connect(state.get(), &AppState::changed, [&] { ++notified; });
    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Режим сортировки")));
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->panel()->width(), 440);
    // Rows are looked up again for each click because a redraw replaces them. Old rows may linger
    // hidden until they are deleted and would shift the indexes, so they are filtered out first.
    auto rowButton = [&](int index, const char* which) {
        QList<QWidget*> rows = dialog->findChildren<QWidget*>(QStringLiteral("categoryRow"));
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](QWidget* w) { return w->isHidden(); }), rows.end());
        return rows.value(index) ? rows.value(index)->findChild<QAbstractButton*>(QString::fromLatin1(which)) : nullptr;
    };
    ASSERT_EQ(dialog->findChildren<QWidget*>(QStringLiteral("categoryRow")).size(), 3);  // hidden ones too
    // The first row cannot go up nor the last one down; neither click may raise a change signal.
    rowButton(0, "up")->click();
    rowButton(2, "down")->click();
    testsupport::drainEvents();
    EXPECT_EQ(notified, 0);
    // Напитки, Выпечка, Горячее becomes Напитки, Горячее, Выпечка, with exactly one signal for the
    // one move.
    rowButton(2, "up")->click();
    testsupport::drainEvents();
    EXPECT_EQ(notified, 1);
    ASSERT_EQ(state->categories.size(), 3);
    EXPECT_EQ(state->categories[1].name, QStringLiteral("Горячее"));
    EXPECT_EQ(state->categories[2].name, QStringLiteral("Выпечка"));
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("Горячее")));

    ModalRoute::closeFrom(dialog->content());
    testsupport::drainEvents();
    // With no categories the dialog still opens, showing a placeholder text in place of rows.
    state->categories.clear();
    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Режим сортировки")));
    EXPECT_TRUE(texts(topRoute()).contains(QStringLiteral("Категорий пока нет")));
}

TEST_F(FunctionsSheetTest, LogoutAsksOnlyForChecksWithLines)
{
    KassaController& kassa = registerWith(QStringLiteral("Официант"));
    // The café id serves as the marker of a finished logout: the tests wait for it to become
    // empty. It is set again below because the first logout clears it.
    state->cafeId = QStringLiteral("cafeA");
    kassa.newCheck();  // two empty checks
    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Выйти из аккаунта")));
    ASSERT_TRUE(testsupport::waitUntil([this] { return !state->cafeId.has_value(); }));
    EXPECT_EQ(openRoutes(), 0);  // no warning

    state->cafeId = QStringLiteral("cafeA");
    // A single product gives one check a line, so the warning must count 1 and ignore the empty
    // check.
    kassa.addProduct(makeProduct(1, QStringLiteral("Чай"), 5000));
    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Выйти из аккаунта")));
    ModalRoute* warning = topRoute();
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(texts(warning).contains(QStringLiteral("Выйти из аккаунта?")));
    EXPECT_TRUE(texts(warning).join("").contains(QStringLiteral("Есть незакрытых чеков: 1. Они сохранятся")));
    ASSERT_TRUE(tap(warning, QStringLiteral("Отмена")));
    // Gives a logout started by mistake the chance to clear the café id before it is checked.
    testsupport::drainEvents(20);
    EXPECT_TRUE(state->cafeId.has_value());

    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Выйти из аккаунта")));
    // Closing the warning without an answer has to mean the same as cancelling; only the explicit
    // confirmation further down logs out.
    topRoute()->close();  // dismissed
    testsupport::drainEvents(20);
    EXPECT_TRUE(state->cafeId.has_value());

    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Выйти из аккаунта")));
    ASSERT_TRUE(tap(topRoute(), QStringLiteral("Всё равно выйти")));
    EXPECT_TRUE(testsupport::waitUntil([this] { return !state->cafeId.has_value(); }));
}

TEST_F(FunctionsSheetTest, LockEmptiesTheCashier)
{
    KassaController& kassa = registerWith(QStringLiteral("Официант"));
    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Заблокировать (PIN)")));
    EXPECT_FALSE(kassa.cashier().has_value());
    EXPECT_EQ(openRoutes(), 0);
}

TEST_F(FunctionsSheetTest, HintEntriesOnlyToast)
{
    KassaController& kassa = registerWith(QStringLiteral("Официант"));
    open(kassa);
    // No entry claims to clear a cache that nothing clears: the lists are live already.
    EXPECT_FALSE(texts(sheet()).contains(QStringLiteral("Очистить кеш")));
    // The entry closes the sheet and leaves only a hint behind, with no page or dialog opened.
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Накладная с фото AI")));
    EXPECT_EQ(toastText(), QStringLiteral("Накладная с фото — установите Vexilo AI в «Приложениях»"));
    EXPECT_EQ(openRoutes(), 0);
}

TEST_F(FunctionsSheetTest, SupplyNeedsAnIngredientAndAWarehouse)
{
    KassaController& kassa = registerWith(QStringLiteral("Официант"));
    open(kassa);
    // Ingredients are checked before warehouses, so this message comes first whatever the storages
    // hold.
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Поставка")));
    EXPECT_EQ(toastText(), QStringLiteral("Сначала добавьте ингредиенты: Остатки → ＋ → Ингредиент"));
    EXPECT_EQ(openRoutes(), 0);

    Ingredient flour;
    flour.id = 1;
    flour.name = QStringLiteral("Мука");
    state->ingredients = {flour};
    // With an ingredient present and the warehouses removed, the second condition is the one that
    // stops the form.
    state->storages.clear();
    showSupplyForm(registerPage, *state);
    EXPECT_EQ(toastText(), QStringLiteral("Сначала добавьте склад"));
    EXPECT_EQ(openRoutes(), 0);

    // Both conditions now hold and the form opens with its defaults: the test day, no supplier,
    // the only warehouse and the only ingredient. The flour was given no unit, and it is listed
    // with шт.
    state->storages = {{{"id", 1}, {"name", "Основной"}}};
    showSupplyForm(registerPage, *state);
    ModalRoute* form = topRoute();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(texts(form).contains(QStringLiteral("Новая поставка")));
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("supplyDate"))->text(), QStringLiteral("15.05"));
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("supplySupplier"))->currentText(), QStringLiteral("Без поставщика"));
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("supplyStorage"))->currentText(), QStringLiteral("Основной"));
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("ingredient_0"))->currentText(), QStringLiteral("Мука (шт)"));
}

TEST_F(FunctionsSheetTest, DrawerWithoutAPrinterWarnsThenOpensThePicker)
{
    KassaController& kassa = registerWith(QStringLiteral("Официант"));
    // Replaces the system's printer list with an empty one, so the picker does not depend on what
    // is installed on the machine running the test.
    printing.listPrinters = [] { return QStringList(); };
    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Открыть денежный ящик")));
    EXPECT_EQ(toastText(), QStringLiteral("Сначала подключите принтер — ящик открывается через него"));
    // The picker follows the toast and may appear only after further events, so it is waited for.
    ASSERT_TRUE(testsupport::waitUntil([this] { return topRoute() != nullptr; }));
    EXPECT_NE(topRoute()->findChild<QWidget*>(QStringLiteral("printerIpField")), nullptr);
    EXPECT_TRUE(printer.connections().isEmpty());  // no pulse went anywhere
}

TEST_F(FunctionsSheetTest, DrawerWithAPrinterSendsThePulse)
{
    KassaController& kassa = registerWith(QStringLiteral("Официант"));
    connectPrinter();
    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Открыть денежный ящик")));
    // printedBytes() waits for the connection to close and returns nothing if it does not, so
    // non-empty bytes mean a completed job. Their content is not compared here.
    EXPECT_FALSE(printedBytes().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([this] { return toastText() == QStringLiteral("Денежный ящик открыт"); }));
}

TEST_F(FunctionsSheetTest, XReportFromParametersToPaper)
{
    KassaController& kassa = registerWith(QStringLiteral("Управляющий"));
    state->cafeInfo.insert(QStringLiteral("name"), QStringLiteral("Чайхана"));
    // Debt is left out of the payment split on purpose for the last check of the view, where its
    // line must read zero.
    state->todayStats.set("revenue", 90000);
    state->todayStats.set("checks", 2);
    state->todayStats.set("avgCheck", 45000);
    state->todayStats.set("profit", 30000);
    state->paymentSplit.set("Наличные", 60000);
    state->paymentSplit.set("Карточка", 30000);
    open(kassa);
    ASSERT_TRUE(tap(sheet(), QStringLiteral("X-отчёт")));
    ModalRoute* parameters = topRoute();
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(valueOf(parameters, QStringLiteral("КАССИР")), QStringLiteral("Все кассиры"));
    EXPECT_TRUE(texts(parameters).contains(QStringLiteral("14:30")));
    QAbstractButton* byProducts = button(parameters, QStringLiteral("Продажи по товарам"));
    ASSERT_NE(byProducts, nullptr);
    EXPECT_TRUE(byProducts->findChild<SheetSwitch*>()->isOn());
    // The switch starts on, and one click must turn it off in the open form.
    byProducts->click();
    EXPECT_FALSE(byProducts->findChild<SheetSwitch*>()->isOn());

    ASSERT_TRUE(tap(parameters, QStringLiteral("Сформировать")));
    ModalRoute* view = topRoute();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->findChild<QWidget*>(QStringLiteral("xReport")), nullptr);
    // The parameters have closed, so the report is the only route left open.
    EXPECT_EQ(openRoutes(), 1);
    EXPECT_TRUE(texts(view).contains(QStringLiteral("Сегодня, 09:00 — 14:30")));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("revenue"))->text(), sum(90000));
    EXPECT_EQ(valueOf(view, QStringLiteral("Чеки")), QStringLiteral("2"));
    EXPECT_EQ(valueOf(view, QStringLiteral("💵 Наличными")), sum(60000));
    EXPECT_EQ(valueOf(view, QStringLiteral("📒 В долг")), sum(0));

    ASSERT_TRUE(tap(view, QStringLiteral("🖨 Печать")));
    // Without a printer the button answers with a hint on where to connect one; printing is tried
    // again below once the printer is connected.
    EXPECT_EQ(toastText(), QStringLiteral("Принтер не подключён — Функции → Устройства"));

    connectPrinter();
    printXReport(registerPage, *state, printerService.get());
    // The expected bytes come from the same builder, so this checks what is handed to it: the
    // title, the café name and period, the rows, the footer and the width. The encoding itself is
    // not under test.
    EXPECT_EQ(printedBytes(), buildReportBytes(QStringLiteral("X-OTCHET"), {"Чайхана", "Segodnya 09:00 - 14:30"},
                                               xReportRows(state->todayStats, state->paymentSplit),
                                               QStringLiteral("Smena ne zakryta"), 80));
    EXPECT_TRUE(testsupport::waitUntil([this] { return toastText() == QStringLiteral("X-отчёт отправлен на печать"); }));
}

TEST_F(FunctionsSheetTest, FailedPrintShowsTheErrorToast)
{
    PrinterTransportOptions transport;
    // Nothing listens on this port, so the connection fails; the zero pause keeps any retries from
    // slowing the test.
    transport.port = printertest::closedPort();
    transport.retryPause = std::chrono::milliseconds(0);
    transport.connectTimeout = std::chrono::milliseconds(2000);
    // A separate settings file keeps this unreachable printer apart from the one the fixture uses.
    PrinterService nowhere(dir.filePath(QStringLiteral("nowhere.ini")), transport);
    nowhere.savePrinter(QStringLiteral("127.0.0.1"), 58);
    printXReport(registerPage, *state, &nowhere);
    // The longer wait leaves room for connection attempts that may each take up to 2000 ms.
    EXPECT_TRUE(testsupport::waitUntil(
        [this] { return toastText() == QStringLiteral("Не удалось напечатать — проверьте принтер"); }, 10000));
}

TEST_F(FunctionsSheetTest, NothingIsShownOnceTheRegisterScreenIsGone)
{
    connectPrinter();
    auto* gone = new QWidget(window.get());
    auto task = printXReport(gone, *state, printerService.get());
    // The page is deleted before any events are processed, so the print job has to finish without
    // the widget it was started from.
    delete gone;
    // The job still reaches the printer; only its message is dropped, as the empty toast below
    // shows.
    EXPECT_FALSE(printedBytes().isEmpty());
    testsupport::drainEvents(20);
    EXPECT_TRUE(toastText().isEmpty());
}

}  // namespace
