// Screenshots of every kit widget, a toast and an open sheet, for a person to look at.
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app/widgets/app_sheet.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/navigation.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"
#include "tests/app/widgets/widget_fixture.h"
#include "tests/support/run_task.h"

namespace {

// Renders the kit's widgets in various states and saves three pictures: the page, an open sheet
// with a toast, and a confirmation dialog. The fixture draws a sample image, builds the page
// around it and places the page in a Navigator that fills the window. One test then works through
// the scenes in order on that same window, so each picture depends on what the steps before it
// opened or closed. The checks cover saving and one corner pixel, and the rest is judged by eye.
QString outputPath(const QString& name)
{
    // Creating the folder succeeds when it is already there, so this can run again for each
    // picture.
    QDir().mkpath(QStringLiteral(TEST_OUTPUT_DIR));
    return QDir(QStringLiteral(TEST_OUTPUT_DIR)).filePath(name);
}

// Builds the page without a parent. The layouts make the widgets children of the page, so whoever
// takes the page takes the whole tree. The picture path has to name a readable image by the time
// this runs, or the second thumbnail has nothing but its emoji to show.
QWidget* galleryPage(const QString& picturePath)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    layout->addWidget(new AppLabel(QStringLiteral("Tolmaro — набор элементов"), AppTheme::serif(600, 26)));
    // The tags in this text should appear as typed, which makes a label that interprets markup
    // easy to spot in the picture.
    layout->addWidget(new AppLabel(QStringLiteral("Inter 15 обычный · Lora для заголовков · <b>не разметка</b>"),
                                   AppTheme::sans({.color = AppTheme::color(AppTheme::muted)})));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);

    auto* buttons = new QVBoxLayout;
    auto* primary = new PrimaryButton(QStringLiteral("Войти"), [] {});
    primary->setIconCode(Icons::login);
    buttons->addWidget(primary);
    // No action is passed, which is what puts the button in its disabled look.
    auto* disabled = new PrimaryButton(QStringLiteral("Без действия"));
    buttons->addWidget(disabled);
    auto* loading = new PrimaryButton(QStringLiteral("Загрузка"), [] {});
    loading->setLoading(true);
    buttons->addWidget(loading);
    auto* danger = new PrimaryButton(QStringLiteral("Закрыть смену"), [] {});
    danger->setColor(AppTheme::color(AppTheme::danger));
    danger->setFullWidth(true);
    buttons->addWidget(danger);
    auto* secondary = new SecondaryButton(QStringLiteral("Войти по PIN"), [] {});
    secondary->setIconCode(Icons::dialpad);
    secondary->setFullWidth(true);
    buttons->addWidget(secondary);
    auto* links = new QHBoxLayout;
    links->addWidget(new SecondaryButton(QStringLiteral("Выключена")));
    links->addWidget(new TextButton(QStringLiteral("Забыли пароль?"), [] {}));
    links->addWidget(new IconButton(Icons::close, [] {}));
    links->addStretch();
    buttons->addLayout(links);
    grid->addLayout(buttons, 0, 0);

    auto* fields = new QVBoxLayout;
    fields->addWidget(new LabeledField(QStringLiteral("Логин (e-mail)"), QStringLiteral("owner@example.com")));
    // The text is set after construction and should appear masked, next to a suffix button inside
    // the same field.
    auto* password = new LabeledField(QStringLiteral("Пароль"), LabeledField::Options{.hint = QStringLiteral("••••••"), .obscure = true});
    password->setText(QStringLiteral("secret"));
    password->setSuffix(new IconButton(Icons::visibilityOff, [] {}));
    fields->addWidget(password);
    auto* focused = new LabeledField(QStringLiteral("Комментарий"), LabeledField::Options{.hint = QStringLiteral("Несколько строк"), .maxLines = 3});
    fields->addWidget(focused);
    grid->addLayout(fields, 0, 1);

    auto* cardBody = new QWidget;
    auto* cardLayout = new QHBoxLayout(cardBody);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(12);
    // The three thumbnails show the three sources: no path gives the emoji, a real file gives the
    // picture, and a path to a missing file falls back to the emoji.
    cardLayout->addWidget(new ProductThumb(QString(), QStringLiteral("🍔"), 48, 12));
    cardLayout->addWidget(new ProductThumb(picturePath, QStringLiteral("☕"), 48, 12));
    cardLayout->addWidget(new ProductThumb(QStringLiteral("/no/such/file.png"), QStringLiteral("🥗"), 48, 12));
    auto* texts = new QVBoxLayout;
    texts->addWidget(new AppLabel(QStringLiteral("Капучино <large>"), AppTheme::sans({.weight = 600})));
    texts->addWidget(new AppLabel(QStringLiteral("25 000 сум"), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
    // The stretch of 1 gives the spare width to the texts, which pushes the badges to the right
    // end of the card.
    cardLayout->addLayout(texts, 1);
    cardLayout->addWidget(StatusBadge::success(QStringLiteral("В наличии")));
    cardLayout->addWidget(StatusBadge::warning(QStringLiteral("Мало")));
    cardLayout->addWidget(StatusBadge::danger(QStringLiteral("3")));
    auto* card = new AppCard(cardBody);
    card->setOnTap([] {});
    grid->addWidget(card, 1, 0);

    auto* empty = new EmptyState(QStringLiteral("📦"), QStringLiteral("Товаров пока нет"),
                                 QStringLiteral("Добавьте первый товар, и он появится в кассе и меню"),
                                 QStringLiteral("Добавить товар"), [] {});
    // Starts at row 1, column 1 and spans two rows and one column, so the tall empty state does
    // not force its full height on the card beside it.
    grid->addWidget(new AppCard(empty), 1, 1, 2, 1);
    layout->addLayout(grid);
    // Takes up the leftover height so that the grid stays at the top of the page.
    layout->addStretch();
    return page;
}

// Keeps the temporary folder alive as long as the test, since its destructor removes the folder
// and the sample image in it. The Navigator is a child of the window, so the raw pointer here does
// not own it.
class Gallery : public WidgetTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines after it already use the window.
        WidgetTest::SetUp();
        window->resize(1100, 760);
        // A failed assertion in SetUp keeps the test body from running, so the test never starts
        // without its folder or image.
        ASSERT_TRUE(dir.isValid());
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(AppTheme::color(AppTheme::accent));
        QPainter painter(&picture);
        // The lower half, from y = 32 for 32 rows, gets a second colour, so the thumbnail shows
        // which way up the image is and how it is cropped.
        painter.fillRect(0, 32, 64, 32, AppTheme::color(AppTheme::darkSurface));
        // Ends painting before the save; otherwise the painter would stay active on the image
        // until the end of the scope.
        painter.end();
        picturePath = dir.filePath(QStringLiteral("cup.png"));
        ASSERT_TRUE(picture.save(picturePath));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(galleryPage(picturePath), window.get());
        layout->addWidget(navigator);
        // The replacement drops whatever it is asked to schedule, so no timed step can take a
        // toast away before the picture is made.
        setToastScheduler([](auto, QObject*, auto) {});
        testsupport::drainEvents();
    }
    QTemporaryDir dir;
    QString picturePath;
    Navigator* navigator = nullptr;
};

TEST_F(Gallery, KitPageToastAndSheetScreenshots)
{
    // The pixel at (3, 3) checked on this picture lies inside the page margins of 24 and 20, where
    // no widget covers the background. Smaller margins could break that check.
    const QImage gallery = window->grab().toImage();
    ASSERT_TRUE(gallery.save(outputPath(QStringLiteral("ui_kit_gallery.png"))));
    // The page is on the background colour.
    EXPECT_EQ(gallery.pixelColor(3, 3).rgb(), AppTheme::color(AppTheme::background).rgb());

    // The toast is raised before the sheet and is still up when the second picture is made, so
    // that picture holds both.
    showToast(window.get(), QStringLiteral("Смена №12 открыта · 09:00"));
    auto* sheetContent = new QWidget;
    auto* column = new QVBoxLayout(sheetContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new LabeledField(QStringLiteral("Название *"), QStringLiteral("Например: Латте")));
    column->addWidget(new LabeledField(QStringLiteral("Цена"), QStringLiteral("0")));
    // The numbered lines make the content tall, so the picture shows the sheet under a long form
    // with its button at the very end.
    for (int i = 1; i <= 12; ++i)
        column->addWidget(new AppLabel(QStringLiteral("Строка %1 с длинным содержимым листа").arg(i)));
    auto* save = new PrimaryButton(QStringLiteral("Сохранить"), [] {});
    save->setFullWidth(true);
    column->addWidget(save);
    showAppSheet(window.get(), QStringLiteral("Новый товар"), sheetContent);
    // Lets the sheet finish opening before the window is grabbed.
    testsupport::drainEvents();
    const QImage sheet = window->grab().toImage();
    ASSERT_TRUE(sheet.save(outputPath(QStringLiteral("ui_kit_sheet_toast.png"))));
    // The top of the window is dimmed by the barrier.
    EXPECT_NE(sheet.pixelColor(3, 3).rgb(), AppTheme::color(AppTheme::background).rgb());

    // The sheet is the last open route at this point. The list must not be empty here, as last()
    // needs at least one entry.
    ModalRoute::openRoutes(window.get()).last()->close();
    showToast(window.get(), QStringLiteral("Не удалось напечатать — проверьте принтер"), ToastStyle::danger());
    // Nobody answers the dialog: the test only needs it on screen, so it is still open when the
    // window goes away.
    showConfirmDialog(window.get(), {.title = QStringLiteral("Закрыть программу?"),
                                     .text = QStringLiteral("Вы действительно хотите выйти из Tolmaro POS?"),
                                     .confirmLabel = QStringLiteral("Выйти"),
                                     .destructive = true,
                                     .dismissible = false});
    // Covers both the closing of the sheet and the opening of the dialog, so the picture does not
    // catch either halfway.
    testsupport::drainEvents();
    ASSERT_TRUE(window->grab().toImage().save(outputPath(QStringLiteral("ui_kit_dialog.png"))));
}

}  // namespace
