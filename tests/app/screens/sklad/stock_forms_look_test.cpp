// How the stock page's lists and forms are drawn: one caption style over every field, the
// spacing the forms keep, and pictures of each list and form at a wide and two narrow windows.

#include "tests/app/screens/sklad/sklad_fixture.h"

#include "app/screens/sklad/stock_forms.h"
#include "app/screens/sklad/supply_form.h"
#include "app/widgets/dropdown.h"
#include "tests/app/screens/form_look.h"

#include <QDateTime>

namespace {

class StockFormsLook : public SkladFixture {
public:
    // Supplies, a second supplier, write-offs and processings, as other registers left them.
    void seedRecords()
    {
        const QString venue = "cafes/" + kVenue + "/";
        put(venue + "supplies/1", {{"id", 1}, {"date", "03.05"}, {"supplier", "Агро Базар"}, {"storage", "Основной склад"},
                                   {"items", "Рис лазер ×10, Лук репчатый ×5"}, {"sum", 35000}, {"debt", 5000},
                                   {"status", "Проведена"}});
        put(venue + "supplies/2", {{"id", 2}, {"date", "04.05"}, {"supplier", "Начальные остатки"}, {"storage", "Основной склад"},
                                   {"items", "Говядина ×3"}, {"sum", 270000}, {"debt", 0}, {"status", "Проведена"}});
        put(venue + "suppliers/2", {{"id", 2}, {"name", "Мясной двор"}, {"phone", ""}, {"suppliesCount", 21},
                                    {"suppliesSum", 2400000}, {"debt", 0}});
        const QDateTime at(QDate(2024, 5, 4), QTime(10, 0), Qt::UTC);
        put(venue + "wastes/a", {{"date", "04.05"}, {"storage", "Основной склад"}, {"items", "Лук репчатый ×0,5"}, {"sum", 2000},
                                 {"employee", "Анна"}, {"reason", "Порча"}, {"comment", "подгнил"}, {"createdAt", at}});
        put(venue + "wastes/b", {{"date", "04.05"}, {"storage", "Основной склад"}, {"items", "Рис лазер ×1"}, {"sum", 1500},
                                 {"employee", "Анна"}, {"reason", "Угощение"}, {"createdAt", at.addSecs(60)}});
        put(venue + "processings/a", {{"date", "04.05"}, {"from", "Говядина"}, {"fromQty", 2.5}, {"fromUnit", "кг"},
                                      {"to", "Лук репчатый"}, {"toQty", 2.0}, {"toUnit", "кг"}, {"createdAt", at}});
        put(venue + "categories/1", {{"id", 1}, {"name", "Горячие напитки"}});
        settle();
    }

    // The rows of the grabbed window, from `from` down, that show nothing but `paper` between
    // the columns `left` and `right`, up to the first row that shows something.
    static int blankRowsFrom(const QImage& image, int from, int left, int right, QColor paper)
    {
        int rows = 0;
        for (int y = from; y < image.height(); ++y, ++rows)
            for (int x = left; x <= right; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) + std::abs(c.blue() - paper.blue()) > 24)
                    return rows;
            }
        return rows;
    }

    static QRect onWindow(QWidget* widget, QWidget* window)
    {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    }

    // The box of a kit text field (without its caption).
    static QWidget* fieldBox(QWidget* root, const QString& name)
    {
        auto* field = root->findChild<LabeledField*>(name);
        return field ? field->lineEdit()->parentWidget() : nullptr;
    }

    static QStringList captionTexts(QWidget* root)
    {
        QStringList out;
        for (const testsupport::ShownCaption& caption : testsupport::shownCaptions(root)) {
            EXPECT_TRUE(caption.kit) << caption.text.toStdString();
            out.append(caption.text);
        }
        return out;
    }
};

// The write-off sheet captions all its fields alike and keeps 12 px between the quantity and the
// caption of the comment, as between its other blocks.
TEST_F(StockFormsLook, TheWriteOffSheetCaptionsItsFieldsAlikeWithoutAnExtraGap)
{
    showWriteOffForm(page, *state);
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    testsupport::drainEvents();
    EXPECT_EQ(captionTexts(form), (QStringList{"СКЛАД", "ПРИЧИНА", "КОЛИЧЕСТВО (КГ)", "КОММЕНТАРИЙ"}));

    QWidget* quantity = fieldBox(form, "writeOffQty");
    QWidget* comment = fieldBox(form, "writeOffComment");
    ASSERT_TRUE(quantity && comment);
    const QImage shown = window->grab().toImage();
    const QRect box = onWindow(quantity, window.get());
    const QColor paper = shown.pixelColor(box.left() - 4, box.bottom() + 4);
    // Below the quantity's bottom border: the 12 px gap, then the caption's capitals.
    const int blank = blankRowsFrom(shown, box.bottom() + 1, box.left(), box.right(), paper);
    EXPECT_GE(blank, 12);
    EXPECT_LE(blank, 16);
    EXPECT_LT(onWindow(comment, window.get()).top() - box.bottom(), 40);
}

// The processing, new-item and new-storage sheets caption their fields alike too.
TEST_F(StockFormsLook, TheProcessingAndNewItemSheetsCaptionTheirFieldsAlike)
{
    showProcessingForm(page, *state);
    ASSERT_NE(sheet(), nullptr);
    testsupport::drainEvents();
    EXPECT_EQ(captionTexts(sheet()),
              (QStringList{"ИЗ ЧЕГО (РАСХОД)", "КОЛИЧЕСТВО (КГ)", "ВО ЧТО (ПРИХОД)", "КОЛИЧЕСТВО НА ВЫХОДЕ (КГ)"}));
    ModalRoute::closeFrom(sheet()->findChild<LabeledField*>());
    testsupport::drainEvents();

    showNewItemForm(page, *state, true, {});
    ASSERT_NE(sheet(), nullptr);
    testsupport::drainEvents();
    EXPECT_EQ(captionTexts(sheet()),
              (QStringList{"НАЗВАНИЕ *", "ЕДИНИЦА ИЗМЕРЕНИЯ", "КОЛИЧЕСТВО", "ЗАКУПКА, СУМ/ЕД.", "ЛИМИТ — МИН. ОСТАТОК ДЛЯ ⚠️ ПРЕДУПРЕЖДЕНИЯ",
                           "ЦЕНА ПРОДАЖИ, СУМ", "КАТЕГОРИЯ", "СКЛАД"}));
    ModalRoute::closeFrom(sheet()->findChild<LabeledField*>());
    testsupport::drainEvents();

    showNewStorageForm(page, *state);
    ASSERT_NE(sheet(), nullptr);
    testsupport::drainEvents();
    EXPECT_EQ(captionTexts(sheet()), QStringList{"НАЗВАНИЕ *"});
}

// At narrow windows the sale price and the category of new goods share the line in halves,
// their captions on one line and their boxes from the same top to the same bottom.
TEST_F(StockFormsLook, NewGoodsPriceAndCategoryShareTheirLineEvenlyWhenNarrow)
{
    seedRecords();
    for (const QSize size : {QSize(800, 1280), QSize(600, 1000)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        showNewItemForm(page, *state, true, {});
        ModalRoute* form = sheet();
        ASSERT_NE(form, nullptr);
        testsupport::drainEvents();
        QWidget* sale = fieldBox(form, "itemSale");
        auto* category = form->findChild<Dropdown*>("itemCategory");
        ASSERT_TRUE(sale && category);
        EXPECT_EQ(category->currentText(), "Горячие напитки");
        const QRect saleRect = onWindow(sale, window.get());
        const QRect categoryRect = onWindow(category, window.get());
        EXPECT_LE(std::abs(saleRect.width() - categoryRect.width()), 1);
        // The whole name fits its half.
        EXPECT_GE(categoryRect.width() - 40, category->fontMetrics().horizontalAdvance(category->currentText()));

        const QImage shown = window->grab().toImage();
        const QColor paper = shown.pixelColor(saleRect.left() - 4, saleRect.center().y());
        const int from = std::min(saleRect.top(), categoryRect.top()) - 30;
        const int to = std::max(saleRect.bottom(), categoryRect.bottom()) + 4;
        // The captions' capitals start on one row, and the boxes share their top and bottom.
        const auto captionTop = [&](const QRect& box) {
            int top = INT_MAX;
            for (int x = box.left(); x < box.left() + 60; ++x) {
                const int first = testsupport::drawnSpan(shown, x, from, box.top() - 2, paper).first;
                if (first >= 0)
                    top = std::min(top, first);
            }
            return top;
        };
        EXPECT_EQ(captionTop(saleRect), captionTop(categoryRect));
        EXPECT_EQ(testsupport::drawnSpan(shown, saleRect.center().x(), saleRect.top() - 4, to, paper),
                  testsupport::drawnSpan(shown, categoryRect.center().x(), categoryRect.top() - 4, to, paper));
        shot(QStringLiteral("new_goods_form_%1").arg(size.width()));
        ModalRoute::closeFrom(sale);
        testsupport::drainEvents();
    }
}

// A category name longer than its box ends in an ellipsis: the last marks before the arrow are
// the three low dots, not a letter cut through.
TEST_F(StockFormsLook, ALongCategoryNameEndsInAnEllipsis)
{
    put("cafes/" + kVenue + "/categories/1", {{"id", 1}, {"name", "Горячие напитки, десерты и свежая выпечка нашего дня"}});
    settle();
    window->resize(600, 1000);
    showNewItemForm(page, *state, true, {});
    ASSERT_NE(sheet(), nullptr);
    testsupport::drainEvents();
    auto* category = sheet()->findChild<Dropdown*>("itemCategory");
    ASSERT_NE(category, nullptr);
    ASSERT_GT(category->fontMetrics().horizontalAdvance(category->currentText()), category->width());
    const QImage face = category->grab().toImage();
    const QColor paper = face.pixelColor(3, face.height() / 2);
    // The text's last column with ink, left of the arrow's 30 px.
    int last = -1;
    for (int x = 0; x < face.width() - 30; ++x)
        if (testsupport::drawnSpan(face, x, 4, face.height() - 5, paper).first >= 0)
            last = x;
    ASSERT_GT(last, 0);
    int top = face.height(), bottom = -1;
    for (int x = last - 10; x <= last; ++x) {
        const auto span = testsupport::drawnSpan(face, x, 4, face.height() - 5, paper);
        if (span.first >= 0) {
            top = std::min(top, span.first);
            bottom = std::max(bottom, span.second);
        }
    }
    EXPECT_LE(bottom - top + 1, 3) << "the text ends in marks " << bottom - top + 1 << " px tall";
}

// The heads of the supply's positions stay over their cells when a second line brings the "✕"
// column: the right end of "КОЛ-ВО" and "ЦЕНА" keeps its place against the cells' right border.
TEST_F(StockFormsLook, SupplyHeadsStayOverTheirCellsWhenTheRemoveColumnAppears)
{
    for (const QSize size : {QSize(1366, 768), QSize(600, 1000)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        showSupplyForm(page, *state);
        ModalRoute* form = sheet();
        ASSERT_NE(form, nullptr);
        testsupport::drainEvents();
        const auto offsets = [&] {
            const QImage shown = window->grab().toImage();
            QList<int> out;
            for (const auto& [head, cell] : {std::pair{"КОЛ-ВО", "qty_0"}, std::pair{"ЦЕНА", "price_0"}}) {
                QLabel* label = nullptr;
                for (QLabel* l : form->findChildren<QLabel*>())
                    if (l->text() == QString::fromUtf8(head) && l->isVisible())
                        label = l;
                auto* edit = form->findChild<QLineEdit*>(cell);
                if (!label || !edit)
                    return QList<int>{};
                const QRect headRect = onWindow(label, window.get());
                const QRect cellRect = onWindow(edit, window.get());
                const QColor paper = shown.pixelColor(headRect.left() - 2, headRect.center().y());
                // The head's ink and the cell's border, on the same stretch of columns.
                const int from = cellRect.left() - 20, to = cellRect.right() + 3;
                const int headEnd = testsupport::inkColumns(shown, QRect(from, headRect.top(), to - from, headRect.height()), paper, 60).second;
                const int borderEnd =
                    testsupport::inkColumns(shown, QRect(from, cellRect.center().y(), to - from, 1), paper, 40).second;
                out.append(headEnd - borderEnd);
            }
            return out;
        };
        const QList<int> single = offsets();
        ASSERT_EQ(single.size(), 2);
        for (const int offset : single)
            EXPECT_LE(std::abs(offset), 3);
        ASSERT_TRUE(tap(form, QStringLiteral("Добавить позицию")));
        EXPECT_NE(button(form, QStringLiteral("✕")), nullptr);
        EXPECT_EQ(offsets(), single);
        ModalRoute::closeFrom(form->findChild<QLineEdit*>());
        testsupport::drainEvents();
    }
}

// Pictures of every list and form of the stock page at a wide and two narrow windows; each
// picture shows what its list or form is about.
TEST_F(StockFormsLook, PicturesOfTheListsAndForms)
{
    seedRecords();
    for (const QSize size : {QSize(1366, 768), QSize(800, 1280), QSize(600, 1000)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        const QString suffix = QStringLiteral("_%1").arg(size.width());
        const struct {
            const char* tab;
            const char* file;
            const char* shows;
        } lists[] = {{"Поставки", "supplies", "Рис лазер ×10, Лук репчатый ×5"},
                     {"Поставщики", "suppliers", "Мясной двор"},
                     {"Списания", "write_offs", "Лук репчатый ×0,5"},
                     {"Переработки", "processings", "Говядина → Лук репчатый"}};
        for (const auto& list : lists) {
            ASSERT_TRUE(tap(page, QString::fromUtf8(list.tab)));
            EXPECT_TRUE(texts(page).contains(QString::fromUtf8(list.shows))) << list.file;
            shot(QString::fromUtf8(list.file) + suffix);
        }

        const struct {
            const char* tab;
            const char* row;  // in the add chooser of the balance, or none: the tab's "＋" opens it
            const char* file;
            const char* title;
        } forms[] = {{"Поставки", nullptr, "supply_form", "Новая поставка"},
                     {"Списания", nullptr, "write_off_form", "Новое списание"},
                     {"Переработки", nullptr, "processing_form", "Новая переработка"},
                     {"Остатки", "Ингредиент", "new_ingredient_form", "Новый ингредиент"},
                     {"Остатки", "Товар", "new_goods_form", "Новый товар"},
                     {"Остатки", "Новый склад", "new_storage_form", "Новый склад"}};
        for (const auto& f : forms) {
            ASSERT_TRUE(tap(page, QString::fromUtf8(f.tab)));
            ASSERT_TRUE(tap(page, QStringLiteral("＋")));
            if (f.row) {
                ASSERT_TRUE(tap(sheet(), QString::fromUtf8(f.row)));
            }
            ModalRoute* form = sheet();
            ASSERT_NE(form, nullptr) << f.file;
            EXPECT_TRUE(texts(form).contains(QString::fromUtf8(f.title))) << f.file;
            shot(QString::fromUtf8(f.file) + suffix);
            ModalRoute::closeFrom(form->findChild<QWidget*>());
            testsupport::drainEvents();
        }
    }
}

}  // namespace
