// The statistics screen over a real state on the embedded store, with sales made on a register in
// the test: the report chips and period control, the sales figures and histograms, the receipts
// report as a list model over 50,000 receipts, the payments by day and the table reports.
#include "app/screens/stats/period_control.h"
#include "app/screens/stats/receipts_report_list.h"
#include "app/screens/stats/stats_histograms.h"
#include "app/screens/stats/stats_screen.h"
#include "app/screens/stats/stats_table.h"
#include "app/widgets/chips.h"
#include "app/widgets/toast.h"
#include "app/theme.h"
#include "app/widgets/ui.h"
#include "tests/app/register/kassa_fixture.h"
#include "tests/app/screens/test_window.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace {

// A workshop of nullopt is a product that belongs to none; the workshops report gathers such sales
// under "Без цеха".
Product product(qint64 id, const QString& name, qint64 price, qint64 cost, qint64 categoryId, const QString& photo,
                std::optional<QString> workshop)
{
    Product p = makeProduct(id, name, price, cost);
    p.categoryId = categoryId;
    p.photo = photo;
    p.workshop = workshop;
    return p;
}

// PIN: the id four times.
Employee employee(qint64 id, const QString& name)
{
    // The uid, "u1" for id 1, is also the key of the employee's record in bindVenue(), and sell()
    // rebuilds the PIN from the id in the same way, so the three must change together.
    Employee e;
    e.id = id;
    e.name = name;
    e.uid = QStringLiteral("u%1").arg(id);
    e.setPin(QString::number(id).repeated(4));
    return e;
}

// Tests drive the page from both ends. bindVenue() fills the store and sell() makes receipts
// through a real register, while open() shows the page and the reading helpers look at what it
// displays. The page may be opened before or after the sales, but the reading helpers use the
// screen pointer, so open() has to come before them. bindVenue() has to come before sell(), which
// needs the menu and the employees.
class StatsScreenTest : public KassaFixture {
public:
    void SetUp() override
    {
        KassaFixture::SetUp();
        // The cast is dereferenced unchecked, so the test program has to run under a QApplication
        // and not a plain QCoreApplication.
        AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    void TearDown() override
    {
        // The page is built over the state of the base fixture, so the window goes before the base
        // takes its own things down.
        window.reset();
        KassaFixture::TearDown();
    }

    // A venue with two categories, five products, two employees and two clients.
    void bindVenue()
    {
        for (const Account& a : VenueRecords::defaultAccounts())
            put("cafes/cafeA/accounts/" + QString::number(a.id), accountToMap(a));
        put("cafes/cafeA/categories/1", categoryToMap(Category{1, "Основные блюда"}));
        put("cafes/cafeA/categories/5", categoryToMap(Category{5, "Чай и кофе"}));
        // The numbers after each name are price and cost, and the expected profits below are their
        // differences: 25 000 for a "Плов", 7 000 for a "Чай". "Самса" has no workshop on purpose.
        const QList<Product> menu{
            product(1, "Плов", 45000, 20000, 1, "🍛", "Кухня"), product(2, "Лагман", 38000, 15000, 1, "🍜", "Кухня"),
            product(3, "Чай", 8000, 1000, 5, "🫖", "Бар"),      product(4, "Кофе", 15000, 6000, 5, "☕", "Бар"),
            product(5, "Самса", 6000, 2500, 1, "🥟", std::nullopt)};
        for (const Product& p : menu)
            put("cafes/cafeA/products/" + QString::number(p.id), productToMap(p));
        for (const Employee& e : {employee(1, "Анна Каримова"), employee(2, "Бек Насыров")})
            put("cafes/cafeA/employees/" + *e.uid, employeeToMap(e));
        // One client has every field the clients report shows, the other little more than a name.
        Client aziz = makeClient(7, "Азиз Рахимов", "VIP");
        aziz.phone = "+998901112233";
        aziz.totalSpent = 850000;
        aziz.bonus = 12000;
        put("cafes/cafeA/clients/7", clientToMap(aziz));
        put("cafes/cafeA/clients/8", clientToMap(makeClient(8, "Бобур")));
        bind();
        settle();
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ(state->products.size(), 5);
        ASSERT_EQ(state->employees.size(), 2);
    }

    // The reference points into the state's own list, so use it at once and don't keep it over a
    // change of the products. An unknown name fails the test but still returns the first product,
    // as a reference has to refer to something.
    const Product& menuItem(const QString& name)
    {
        for (const Product& p : state->products)
            if (p.name == name)
                return p;
        ADD_FAILURE() << name.toStdString();
        return state->products.first();
    }

    // A sale on the register by an employee at the fixture's clock, paid whole in one tender.
    Receipt sell(const QString& cashier, const QStringList& items, const QString& tender = "cash")
    {
        // The first sale makes the controller and later ones reuse it, so a whole test sells on
        // one register and only the cashier changes.
        KassaController& kassa = controllers.empty() ? makeController(true) : *controllers.front();
        // A name that matches no employee logs nobody in and reports nothing, so the sale would go
        // on under whoever was there before.
        for (const Employee& e : state->employees) {
            if (e.name == cashier) {
                EXPECT_EQ(kassa.tryLogin(QString::number(e.id).repeated(4)), std::optional<QString>(cashier));
            }
        }
        for (const QString& name : items)
            kassa.addProduct(menuItem(name));
        // The due sum is taken after the items are added and passed twice, as the tender's amount
        // and as the last argument. Any tender other than "cash" gets the card label.
        const qint64 due = kassa.activeCheck().dueFor(*state);
        const QString label = tender == "cash" ? QStringLiteral("Наличные") : QStringLiteral("Карточка");
        const std::optional<Receipt> receipt = kassa.completePayment(kassa.activeCheck().id(), 0, {{tender, due}}, label, due);
        EXPECT_TRUE(receipt.has_value());
        settle();
        // A refused payment has already failed the expectation above; the empty receipt only lets
        // the test run on.
        return receipt.value_or(Receipt{});
    }

    // Sales over the last days and today, the last one now.
    void sellAWeek()
    {
        // The clock is moved before each sale and put back for the last one. The sales go in time
        // order, so receipts 1 to 6 are also oldest to newest. Sunday 12 May brings 98 000 in
        // cash, Tuesday 53 000 by card, and Wednesday the 15th, today, four receipts.
        const QDateTime today = clock;
        const auto at = [&](int daysBack, int hour, int minute) {
            clock = QDateTime(today.date().addDays(-daysBack), QTime(hour, minute));
        };
        at(3, 12, 10);
        sell("Анна Каримова", {"Плов", "Плов", "Чай"});
        at(1, 19, 40);
        sell("Бек Насыров", {"Лагман", "Кофе"}, "card");
        at(0, 9, 5);
        sell("Анна Каримова", {"Самса", "Чай"});
        at(0, 12, 20);
        sell("Бек Насыров", {"Плов", "Лагман", "Чай", "Чай"}, "card");
        at(0, 13, 0);
        sell("Анна Каримова", {"Плов", "Кофе"});
        clock = today;  // 14:30
        sell("Анна Каримова", {"Плов", "Чай", "Самса", "Самса"});
    }

    StatsScreen* open()
    {
        // A second call replaces the earlier window, so widget pointers taken from the earlier
        // page must not be used after it.
        window = std::make_unique<TestWindow>();
        window->resize(760, 1000);
        screen = new StatsScreen(*state);
        window->setContent(screen);
        window->show();
        testsupport::drainEvents();
        return screen;
    }

    void shot(const QString& name)
    {
        // Pending redraws are finished first so the picture shows the settled page. The picture is
        // only saved, not compared with another; the test fails only if the folder or the file
        // can't be written.
        testsupport::drainEvents();
        const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens/stats");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(window->grab().save(folder + "/" + name + ".png"));
    }

    // The widgets of the shown content only: a redraw leaves the old ones hidden until deleted.
    template <class T>
    QList<T*> shown(const QString& name = {})
    {
        // Visibility is asked relative to the screen, so it doesn't depend on the window itself.
        // An omitted name matches widgets of any name. Widgets outside the screen, such as toasts,
        // are not found here.
        testsupport::drainEvents();
        QList<T*> out;
        for (T* w : screen->findChildren<T*>(name))
            if (w->isVisibleTo(screen))
                out.append(w);
        return out;
    }

    // The block is recognised by its accessible name, which equals its caption. "none" can't be
    // mistaken for a figure, so a missing block fails the comparison instead of crashing.
    QString figure(const QString& label)
    {
        for (QWidget* block : shown<QWidget>("miniStat"))
            if (block->accessibleName() == label)
                return block->findChild<QLabel*>("value")->text();
        return "none";
    }

    QString revenue() { return shown<QLabel>("revenue").value(0) ? shown<QLabel>("revenue").first()->text() : "none"; }

    bool tapChip(const QString& row, const QString& key)
    {
        // The click may redraw the page and replace these very chips, so the loop is left right
        // after it. False means that no shown row of that name has the key, which lets a test tell
        // a missing chip from one without effect.
        for (ChipRow* chips : shown<ChipRow>(row))
            if (Chip* chip = chips->chip(key)) {
                chip->click();
                testsupport::drainEvents();
                return true;
            }
        return false;
    }

    QStringList tableTitles()
    {
        // Rows of all shown tables run into one list, top to bottom within each table.
        QStringList out;
        for (StatsTable* table : shown<StatsTable>())
            for (int row = 0; row < table->rows().rowCount(); ++row)
                out.append(table->rows().rowAt(row).title);
        return out;
    }

    QStringList cellsOf(const QString& title)
    {
        for (StatsTable* table : shown<StatsTable>())
            for (int row = 0; row < table->rows().rowCount(); ++row)
                if (table->rows().rowAt(row).title == title) {
                    // The subtitle, if there is one, comes first and the cells follow in column
                    // order. An empty subtitle adds no blank item, so expected lists start with
                    // the first cell then. A title with no row gives an empty list.
                    QStringList out;
                    if (!table->rows().rowAt(row).subtitle.isEmpty())
                        out.append(table->rows().rowAt(row).subtitle);
                    for (const TableCell& cell : table->rows().rowAt(row).cells)
                        out.append(cell.text);
                    return out;
                }
        return {};
    }

    QStringList texts()
    {
        // Tests look for whole labels in this list, so a text that is only part of a longer label
        // doesn't match.
        QStringList out;
        for (QLabel* label : shown<QLabel>())
            out.append(label->text());
        return out;
    }

    QString toastText()
    {
        // The toast is looked up from the window and not through shown(), which sees only the
        // screen's children. No toast reads as an empty string.
        QWidget* toast = currentToast(window.get());
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("toastMessage")) : nullptr;
        return label ? label->text() : QString();
    }

    std::unique_ptr<TestWindow> window;
    // Not owned through this pointer, and valid only until the next open() or TearDown().
    StatsScreen* screen = nullptr;
};

// The page is open before the first sale, so the figures after it prove that the page follows the
// state without being reopened.
TEST_F(StatsScreenTest, SalesReportFollowsTheSalesOfTheRegister)
{
    bindVenue();
    open();
    EXPECT_EQ(screen->report(), "sales");
    EXPECT_EQ(screen->period(), "today");
    EXPECT_EQ(revenue(), "0");
    EXPECT_EQ(figure("Средний чек"), "0");
    for (const stats::Bar& bar : shown<HourHistogram>().first()->bars())
        EXPECT_EQ(bar.tone, stats::BarTone::Empty);

    sellAWeek();
    // Today: 14 000 + 99 000 + 60 000 + 65 000 over four receipts.
    EXPECT_EQ(revenue(), "238 000");
    EXPECT_EQ(figure("Чеки"), "4");
    EXPECT_EQ(figure("Гости"), "4");
    EXPECT_EQ(figure("Средний чек"), "59 500");
    // Price less cost over today's receipts: 10 500 + 62 000 + 34 000 + 39 000.
    EXPECT_EQ(figure("Прибыль"), "145 500");
    const QList<stats::Bar> hours = shown<HourHistogram>().first()->bars();
    // Bars are indexed by the hour of the day. The 99 000 receipt of 12:20 makes hour 12 the peak,
    // 14 000 at 9:05 only fills hour 9, and hour 10 had no sale.
    EXPECT_EQ(hours[12].tone, stats::BarTone::Peak);
    EXPECT_DOUBLE_EQ(hours[12].height, 72);
    EXPECT_EQ(hours[9].tone, stats::BarTone::Filled);
    EXPECT_EQ(hours[10].tone, stats::BarTone::Empty);
    // The bars run from Monday to Sunday, but they cover the last days and not a calendar week:
    // Sunday 12 May, three days before today, stands in the last bar, after Wednesday. Today's 238
    // 000 reads as 0,2.
    DayHistogram* days = shown<DayHistogram>().first();
    // Tuesday's 53 000 and Sunday's 98 000 are 0,1 million.
    EXPECT_EQ(days->labels(), (QStringList{"0,0", "0,1", "0,2", "0,0", "0,0", "0,0", "0,1"}));
    EXPECT_EQ(days->bars()[2].tone, stats::BarTone::Peak);  // today, a Wednesday
    shot("sales_today");

    // The week counts the receipts of its days, with their profit.
    ASSERT_TRUE(shown<PeriodControl>().first()->pick("week"));
    testsupport::drainEvents();
    EXPECT_EQ(screen->period(), "week");
    // 238 000 today + 53 000 on Tuesday + 98 000 on Sunday. Sunday belongs to the previous
    // calendar week, so "week" here looks back over days and doesn't start on Monday.
    EXPECT_EQ(revenue(), "389 000");
    EXPECT_EQ(figure("Чеки"), "6");
    EXPECT_EQ(figure("Прибыль"), "234 500");
    // 389 000 / 6 is 64 833.33, shown without the fraction.
    EXPECT_EQ(figure("Средний чек"), "64 833");
    shot("sales_week");

    // Another report and back keeps the period; the receipts report has no period control.
    ASSERT_TRUE(tapChip("reportChips", "checks"));
    EXPECT_EQ(screen->report(), "checks");
    EXPECT_TRUE(shown<PeriodControl>().isEmpty());
    ASSERT_TRUE(tapChip("reportChips", "sales"));
    EXPECT_EQ(screen->period(), "week");
    EXPECT_EQ(revenue(), "389 000");
    // These reports ignore the period, so its control must not be offered; the next loop checks
    // the reports that do show it, exactly once each.
    for (const QString key : {"clients", "shops", "tax", "rev"}) {
        ASSERT_TRUE(tapChip("reportChips", key));
        EXPECT_TRUE(shown<PeriodControl>().isEmpty()) << key.toStdString();
    }
    for (const QString key : {"items", "cats", "emp", "abc", "pays"}) {
        ASSERT_TRUE(tapChip("reportChips", key));
        EXPECT_EQ(shown<PeriodControl>().size(), 1) << key.toStdString();
    }

    // A new page starts again at the sales of today.
    open();
    EXPECT_EQ(screen->report(), "sales");
    EXPECT_EQ(screen->period(), "today");
}

TEST_F(StatsScreenTest, ProductReportsCountTodaysSalesAtTheCataloguePrices)
{
    bindVenue();
    open();
    screen->setReport("items");
    EXPECT_TRUE(texts().contains("Пока нет продаж — проведите первый чек на Кассе"));
    sellAWeek();
    screen->setPeriod("month");  // changes nothing here
    // Today's counts are 4, 3, 3, 1 and 1. Equal counts stand here in the order of their names,
    // without regard to the order of the menu.
    EXPECT_EQ(tableTitles(), (QStringList{"🫖 Чай", "🍛 Плов", "🥟 Самса", "☕ Кофе", "🍜 Лагман"}));
    // 3 × 45 000 is the revenue and 3 × 25 000 the profit. The two portions sold on Sunday are
    // left out, even with the month picked.
    EXPECT_EQ(cellsOf("🍛 Плов"), (QStringList{"×3", "135 000", "75 000"}));
    shot("items");
    EXPECT_TRUE(texts().contains("↓ Кол-во"));  // the count order is the first

    // Tapping a caption sorts by it, largest first, and marks it.
    QLabel* revenueHead = nullptr;
    // The caption that sorts carries an arrow before its text, so this exact match finds "Выручка"
    // only while another column sorts.
    for (QLabel* head : shown<QLabel>())
        if (head->text() == "Выручка")
            revenueHead = head;
    ASSERT_TRUE(revenueHead);
    QTest::mouseClick(revenueHead, Qt::LeftButton);
    testsupport::drainEvents();
    EXPECT_EQ(screen->sort(), "rev");
    EXPECT_TRUE(texts().contains("↓ Выручка"));
    // The revenues are 135 000, 38 000, 32 000, 18 000 and 15 000, so "Лагман" rises from last
    // place to second.
    EXPECT_EQ(tableTitles(), (QStringList{"🍛 Плов", "🍜 Лагман", "🫖 Чай", "🥟 Самса", "☕ Кофе"}));

    screen->setReport("cats");
    EXPECT_EQ(tableTitles(), (QStringList{"Основные блюда", "Чай и кофе"}));
    // Three "Плов", one "Лагман" and three "Самса" bring 135 000 + 38 000 + 18 000. The percentage
    // is their cost over that revenue: 82 500 / 191 000 is 43.2%. Below, 10 000 / 47 000 is 21.3%.
    EXPECT_EQ(cellsOf("Основные блюда"), (QStringList{"×7 · 191 000 сум", "FC 43%"}));
    EXPECT_EQ(cellsOf("Чай и кофе"), (QStringList{"×5 · 47 000 сум", "FC 21%"}));
    shot("categories");

    screen->setReport("shops");
    EXPECT_EQ(tableTitles(), (QStringList{"Кухня", "Бар", "Без цеха"}));
    // Three "Самса", the one product without a workshop: 18 000 less a cost of 7 500.
    EXPECT_EQ(cellsOf("Без цеха"), (QStringList{"×3", "18 000", "10 500"}));

    screen->setReport("abc");
    EXPECT_TRUE(texts().contains("ABC-анализ появится после накопления продаж"));
}

TEST_F(StatsScreenTest, StaffClientsAndPaymentsByDay)
{
    bindVenue();
    open();
    screen->setReport("emp");
    EXPECT_TRUE(texts().contains("Выручка появится после первых продаж на Кассе"));
    EXPECT_TRUE(shown<QWidget>("bestEmployee").isEmpty());
    sellAWeek();
    EXPECT_EQ(tableTitles(), (QStringList{"Анна Каримова", "Бек Насыров"}));
    // The staff figures take in the earlier days too: 98 000 + 14 000 + 60 000 + 65 000 is 237 000
    // over four receipts, although the page's period is still today.
    EXPECT_EQ(cellsOf("Анна Каримова"), (QStringList{"4 чека · средний 59 250\u00a0сум", "237 000"}));
    ASSERT_EQ(shown<QLabel>("bestName").size(), 1);
    EXPECT_EQ(shown<QLabel>("bestName").first()->text(), "Анна Каримова");
    EXPECT_FALSE(texts().contains("Выручка появится после первых продаж на Кассе"));
    shot("staff");

    screen->setReport("clients");
    EXPECT_EQ(tableTitles(), (QStringList{"Азиз Рахимов", "Бобур"}));
    EXPECT_EQ(cellsOf("Азиз Рахимов"), (QStringList{"VIP · +998901112233", "850 000", "12 000"}));

    screen->setReport("pays");
    QStringList days;
    for (const QString& title : tableTitles())
        days.append(title);
    // Seven days, oldest first and ending today. Days without a sale keep their row.
    EXPECT_EQ(days, (QStringList{"Чт, 9 мая", "Пт, 10 мая", "Сб, 11 мая", "Вс, 12 мая", "Пн, 13 мая", "Вт, 14 мая", "Сегодня"}));
    // The cells are the number of receipts, cash, card and the total.
    EXPECT_EQ(cellsOf("Вс, 12 мая"), (QStringList{"1", "98 000", "0", "98 000"}));
    EXPECT_EQ(cellsOf("Вт, 14 мая"), (QStringList{"1", "0", "53 000", "53 000"}));
    EXPECT_EQ(cellsOf("Сегодня"), (QStringList{"4", "139 000", "99 000", "238 000"}));
    shot("payments");

    screen->setReport("rev");
    ASSERT_EQ(shown<QAbstractButton>("tryReviews").size(), 1);
    shown<QAbstractButton>("tryReviews").first()->click();
    EXPECT_EQ(toastText(), "Установите Tolmaro QR: Ещё → Приложения");
    screen->setReport("tax");
    EXPECT_TRUE(texts().contains("Налоги не настроены"));
}

bool farFrom(QColor c, QColor background)
{
    // The three channel differences are added up, at most 765. The threshold of 120 leaves out the
    // faint pixels at the edges of smoothed letters.
    return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
               std::abs(c.blue() - background.blue()) > 120;
}

// Rows of an image that hold some pixel far from the background: the lines of a text.
int textLines(const QImage& image, QColor background)
{
    // A line is counted where a row with ink follows a blank one, so two lines that touch would
    // count as one. Ink in the very first or last row is counted as well.
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = farFrom(image.pixelColor(x, y), background);
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

TEST_F(StatsScreenTest, NoticesDrawTheirEmojiAndTheWholeText)
{
    struct Case {
        QString report;
        int textWidth;
    };
    for (const Case& c : {Case{"tax", 280}, Case{"rev", 270}}) {
        // Each notice is drawn at two window widths, and the text must keep its own width in both.
        for (const int windowWidth : {760, 600}) {
            SCOPED_TRACE(c.report.toStdString() + " at " + std::to_string(windowWidth));
            open();
            window->resize(windowWidth, 900);
            screen->setReport(c.report);
            testsupport::drainEvents();
            shot(c.report + "_" + QString::number(windowWidth));

            // The circle holds the emoji, not only its pale fill.
            ASSERT_EQ(shown<QWidget>("noticeEmoji").size(), 1);
            QWidget* circle = shown<QWidget>("noticeEmoji").first();
            const QImage disc = circle->grab().toImage();
            int drawn = 0;
            // A pixel counts only if it is far from both the circle's fill and the page behind its
            // corners, so an empty circle gives about none.
            for (int y = 0; y < disc.height(); ++y)
                for (int x = 0; x < disc.width(); ++x)
                    drawn += farFrom(disc.pixelColor(x, y), AppTheme::color(AppTheme::tile)) &&
                             farFrom(disc.pixelColor(x, y), AppTheme::color(AppTheme::background));
            EXPECT_GT(drawn, 100);

            // The text wraps at its own width and every line of it is drawn.
            ASSERT_EQ(shown<QLabel>("noticeText").size(), 1);
            QLabel* text = shown<QLabel>("noticeText").first();
            EXPECT_EQ(text->width(), c.textWidth);
            // The font metrics wrap the same text at the same width with 10 000 px of height to
            // spare, which gives the number of lines the text needs however tall the label turned
            // out.
            const QRect needed = QFontMetrics(text->font())
                                     .boundingRect(QRect(0, 0, c.textWidth, 10000), Qt::AlignCenter | Qt::TextWordWrap,
                                                   text->text());
            const int lines = needed.height() / QFontMetrics(text->font()).lineSpacing();
            // With fewer lines the comparison below could hardly show a text that was cut off.
            EXPECT_GE(lines, 3);
            const QRect onWindow(text->mapTo(window.get(), QPoint(0, 0)), text->size());
            // The window is grabbed and not the label, so the picture has what really shows on the
            // page. The 12 px added at the bottom take in marks just under the label, which would
            // make the count differ.
            EXPECT_EQ(textLines(window->grab(onWindow.adjusted(0, 0, 0, 12)).toImage(),
                                AppTheme::color(AppTheme::background)),
                      lines);
        }
    }
}

TEST_F(StatsScreenTest, ReceiptsReportFiltersByTheVenuesEmployeesAndTenders)
{
    bindVenue();
    sellAWeek();
    ASSERT_EQ(state->receipts.size(), 6);
    // The last item is the oldest receipt, №1; its loss is set before the page opens so that the
    // picture shows a negative profit.
    state->receipts[5].profit = -3000;
    open();
    ASSERT_TRUE(tapChip("reportChips", "checks"));
    ReportReceiptsList* list = screen->receiptsList();
    ASSERT_TRUE(list->isVisibleTo(screen));
    // Events are drained on each call, so the rows are read after any redraw that a tap has
    // caused. The accessible text of a row is the receipt's number.
    const auto rows = [&] {
        testsupport::drainEvents();
        QStringList out;
        for (int row = 0; row < list->receipts().rowCount(); ++row)
            out.append(list->receipts().index(row).data(Qt::AccessibleTextRole).toString());
        return out;
    };
    EXPECT_EQ(rows(), (QStringList{"№6", "№5", "№4", "№3", "№2", "№1"}));
    QStringList waiters;
    for (ChipRow* chips : shown<ChipRow>("waiterChips"))
        for (Chip* chip : chips->findChildren<Chip*>())
            waiters.append(chip->text());
    EXPECT_EQ(waiters, (QStringList{"Все", "Анна Каримова", "Бек Насыров"}));
    shot("receipts");

    ASSERT_TRUE(tapChip("waiterChips", "Бек Насыров"));
    // The waiter and payment filters work together. Both receipts of this waiter were paid by
    // card, so adding cash leaves nothing, and the list gives way to a message.
    EXPECT_EQ(rows(), (QStringList{"№4", "№2"}));
    ASSERT_TRUE(tapChip("paymentChips", "Налич"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(list->isVisibleTo(screen));
    EXPECT_TRUE(texts().contains("По выбранным фильтрам чеков нет"));
    ASSERT_TRUE(tapChip("waiterChips", "all"));
    // Clearing the waiter keeps the cash filter, which leaves the four cash receipts. The chip's
    // key "Налич" is only the beginning of the stored label "Наличные".
    EXPECT_EQ(rows(), (QStringList{"№6", "№5", "№3", "№1"}));

    // A receipt refunded meanwhile stays in place with its new badge; a tap names the receipt.
    ASSERT_TRUE(tapChip("paymentChips", "all"));
    // The receipt is changed directly in the state, so the signal has to be sent by hand for the
    // page to notice.
    state->receipts[0].status = "Возврат";
    emit state->changed();
    EXPECT_EQ(rows().size(), 6);
    EXPECT_EQ(list->receipts().receiptAt(0).status, "Возврат");
    const QModelIndex first = list->receipts().index(0);
    // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not to
    // the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    testsupport::drainEvents();
    EXPECT_EQ(toastText(), "Чек №6");
    shot("receipts_refund");
}

TEST_F(StatsScreenTest, ReceiptsReportListsFiftyThousandReceipts)
{
    // The state is filled directly, without the store or the register, as 50 000 real sales would
    // be slow.
    state->employees = {employee(1, "Анна"), employee(2, "Бек")};
    QList<Receipt> receipts;
    receipts.reserve(50000);
    // The ids run downwards because the state keeps its newest receipt first. Even ids belong to
    // "Бек" and every third is paid by card, which sets the counts expected below.
    for (qint64 id = 50000; id >= 1; --id) {
        Receipt r;
        r.id = id;
        r.time = "12:00";
        r.waiter = id % 2 ? "Анна" : "Бек";
        r.sum = 20000 + id % 50 * 1000;
        r.payment = id % 3 == 0 ? "Карточка" : "Наличные";
        receipts.append(r);
    }
    state->receipts = receipts;
    open();
    screen->setReport("checks");
    testsupport::drainEvents();
    ReportReceiptsList* list = screen->receiptsList();
    EXPECT_EQ(list->receipts().rowCount(), 50000);
    EXPECT_EQ(list->model()->index(49999, 0).data(Qt::AccessibleTextRole).toString(), "№1");
    screen->setPayment("Карт");
    testsupport::drainEvents();
    // 50 000 / 3, rounded down. Adding the waiter keeps the ids divisible by 6: 8 333, the last of
    // them 49 998.
    EXPECT_EQ(list->receipts().rowCount(), 16666);
    screen->setWaiter("Бек");
    // No events are drained before this check, so setWaiter() has to filter the model at once.
    EXPECT_EQ(list->receipts().rowCount(), 8333);
    // The last row is reachable by scrolling the list itself.
    list->scrollToBottom();
    testsupport::drainEvents();
    // Row 8 332 is the last one, counting from zero. Its rectangle meets the viewport only if the
    // list really scrolled down to it.
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->model()->index(8332, 0))));
}

}  // namespace
