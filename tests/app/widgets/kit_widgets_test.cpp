// The kit's widgets: button states, the badge colours, fields, thumbnails and plain-text display.
#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

#include "app/widgets/local_image_io.h"
#include "app/widgets/ui.h"
#include "tests/app/widgets/widget_fixture.h"

namespace {

using KitWidgets = WidgetTest;

TEST_F(KitWidgets, FontsOfTheThemeLoadFromTheDataFolder)
{
    // `QFontInfo` names the font that was really matched, while `QFont::family()` would only
    // repeat the request. A font that failed to load therefore shows up here as its substitute.
    EXPECT_EQ(QFontInfo(AppTheme::sansFont(15)).family(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(AppTheme::serifFont(20, 600)).family(), QStringLiteral("Lora"));
    EXPECT_TRUE(AppTheme::loadedFamilies().contains(QStringLiteral("Noto Color Emoji")));
    EXPECT_TRUE(AppTheme::loadedFamilies().contains(QStringLiteral("Material Icons")));
    // The merged serif file covers Cyrillic as well as Latin.
    const QFontMetrics serif(AppTheme::serifFont(20, 600));
    // Asks the font itself for the glyph, without counting substitutes from other fonts. The last
    // letter checked lies outside the Russian alphabet.
    EXPECT_TRUE(serif.inFontUcs4(U'Ж'));
    EXPECT_TRUE(serif.inFontUcs4(U'R'));
    EXPECT_TRUE(serif.inFontUcs4(U'Ў'));
}

// A sign drawn alone in black on white.
QImage drawnSign(const QString& sign, const QFont& font)
{
    // The sign is placed by its baseline at (12, 32), which leaves room on all sides at the sizes
    // used below.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(12, 32), sign);
    return image;
}

// The ink of a picture within `area` (dark ink, or white ink on a coloured button), as a mask cut
// to the ink's bounds: black where inked.
QImage inkShape(const QImage& picture, const QRect& area, bool whiteInk)
{
    // The two limits leave out the soft edges of antialiased strokes: white ink has to be brighter
    // than 200, dark ink darker than 128.
    const auto inked = [&](int x, int y) {
        const int grey = qGray(picture.pixel(x, y));
        return whiteInk ? grey > 200 : grey < 128;
    };
    // Starts as a null rectangle, which a union ignores, so the bounds grow from the first inked
    // pixel. If nothing is inked they stay empty and the returned image is null, which `sameSign`
    // refuses. `area` must lie within the picture.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (inked(x, y))
                bounds |= QRect(x, y, 1, 1);
    // Cropping to the ink drops the sign's position, so two signs match even if their side margins
    // differ.
    QImage shape(bounds.size(), QImage::Format_Grayscale8);
    shape.fill(255);
    for (int y = 0; y < bounds.height(); ++y)
        for (int x = 0; x < bounds.width(); ++x)
            if (inked(bounds.x() + x, bounds.y() + y))
                shape.setPixel(x, y, 0);
    return shape;
}

// Two ink shapes are the same sign: as large (to a pixel) and inked in the same places.
bool sameSign(const QImage& drawn, const QImage& plus)
{
    if (plus.isNull() || drawn.isNull() || qAbs(drawn.width() - plus.width()) > 1 || qAbs(drawn.height() - plus.height()) > 1)
        return false;
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < plus.height(); ++y)
        for (int x = 0; x < plus.width(); ++x) {
            // The masks hold only 0 and 255, so comparing with 0 is exact.
            const bool plusInk = qGray(plus.pixel(x, y)) == 0;
            inked += plusInk;
            // Either mask may be a pixel larger. Places that `drawn` does not reach count as
            // having no ink, which keeps the lookup in range.
            differing += plusInk != (x < drawn.width() && y < drawn.height() && qGray(drawn.pixel(x, y)) == 0);
        }
    // Up to a fifth of the plus's ink may differ, and at least two pixels. With 45 inked pixels 9
    // may differ; with 8 the division gives 1, so the floor of 2 applies.
    return differing <= std::max(2, inked / 5);
}

// The add buttons read "＋ …". Inter has no full-width plus; what is drawn for it must be Inter's
// own plus sign, not the missing-glyph box, at every weight the buttons use, also in a window
// drawn without the theme applied first (as the screens' pictures are).
TEST(PlusSign, TheFullWidthPlusIsDrawnAsInterPlusAtEveryWeight)
{
    // Five weights at two sizes make ten comparisons, each between signs drawn in the same font.
    for (int weight : {400, 500, 600, 700, 800}) {
        for (qreal size : {13.0, 15.0}) {
            const QFont font = AppTheme::sansFont(size, weight);
            const QImage full = drawnSign(QStringLiteral("＋"), font);
            const QImage plus = drawnSign(QStringLiteral("+"), font);
            EXPECT_TRUE(sameSign(inkShape(full, full.rect(), false), inkShape(plus, plus.rect(), false)))
                << "weight " << weight << ", size " << size;
        }
    }
    // The kit's buttons, each at its own weight: white on the fill, ink on white.
    const auto picture = [](QWidget* button) {
        button->resize(64, 48);
        return button->grab().toImage();
    };
    // Covers x 12 to 51 and y 8 to 39 of the 64 by 48 picture. Corners and borders stay out, since
    // they could be taken for ink.
    const QRect inside(12, 8, 40, 32);
    // The empty lambda keeps the button enabled. With no action at all it would be disabled and
    // drawn with a dimmed fill.
    PrimaryButton primaryFull(QStringLiteral("＋"), [] {});
    PrimaryButton primaryPlain(QStringLiteral("+"), [] {});
    EXPECT_TRUE(sameSign(inkShape(picture(&primaryFull), inside, true), inkShape(picture(&primaryPlain), inside, true)));
    SecondaryButton secondaryFull(QStringLiteral("＋"), [] {});
    SecondaryButton secondaryPlain(QStringLiteral("+"), [] {});
    EXPECT_TRUE(sameSign(inkShape(picture(&secondaryFull), inside, false), inkShape(picture(&secondaryPlain), inside, false)));
}

TEST_F(KitWidgets, PrimaryButtonWithoutActionIsDimmedAndDoesNothing)
{
    // An empty action is what disables the button; nothing here calls `setEnabled`.
    PrimaryButton button(QStringLiteral("Войти"), {}, window.get());
    button.show();
    EXPECT_FALSE(button.isEnabled());
    // 255 * 0.40 is 102. The dimming is in the alpha alone, so the next check finds the accent
    // colour unchanged.
    EXPECT_EQ(button.currentFill().alpha(), qRound(255 * 0.40));
    EXPECT_EQ(button.currentFill().rgb(), QColor::fromRgba(AppTheme::accent).rgb());
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(KitWidgets, PrimaryButtonLoadingIgnoresTapsAndKeys)
{
    // Counts runs of the action. It is 1 after the first tap and has to stay there all the while
    // the button is loading.
    int taps = 0;
    PrimaryButton button(QStringLiteral("Сохранить"), [&] { ++taps; }, window.get());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button.currentFill().alpha(), 255);

    button.setLoading(true);
    // 255 * 0.75 is 191.25, rounded to 191, so a loading button is dimmed less than one without an
    // action.
    EXPECT_EQ(button.currentFill().alpha(), qRound(255 * 0.75));
    QTest::mouseClick(&button, Qt::LeftButton);
    // Key presses act on a button through focus, so it is given before Space is tried.
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    // A click made from code is a third way in, besides mouse and keyboard, and must be ignored as
    // well.
    button.click();
    EXPECT_EQ(taps, 1);

    button.setLoading(false);
    // The action was kept during loading and need not be set again.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 2);
}

TEST_F(KitWidgets, ButtonActionMayBeSetLaterAndRemoved)
{
    int taps = 0;
    SecondaryButton button(QStringLiteral("Отмена"), {}, window.get());
    button.show();
    EXPECT_FALSE(button.isEnabled());
    // Setting an action enables the button as well, otherwise the tap below would not count.
    button.setOnTap([&] { ++taps; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // An empty action takes the button back to its first state, and the earlier action must not
    // run again.
    button.setOnTap({});
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(KitWidgets, PrimaryButtonHeightAndWidthModes)
{
    PrimaryButton narrow(QStringLiteral("OK"), [] {}, window.get());
    PrimaryButton wide(QStringLiteral("OK"), [] {}, window.get());
    // Full width changes the horizontal policy from fixed to expanding, so a layout may stretch
    // this button and not the other.
    wide.setFullWidth(true);
    EXPECT_EQ(narrow.sizeHint().height(), 48);
    EXPECT_EQ(narrow.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(wide.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    SecondaryButton secondary(QStringLiteral("OK"), [] {}, window.get());
    EXPECT_EQ(secondary.sizeHint().height(), 44);
}

TEST_F(KitWidgets, StatusBadgesUseTheColourPairs)
{
    struct Case {
        StatusBadge* badge;
        QRgb foreground;
        QRgb background;
    };
    // The badges come from factory functions and belong to the window, which deletes them.
    const Case cases[] = {
        {StatusBadge::success(QStringLiteral("Оплачен"), window.get()), AppTheme::success, AppTheme::successBg},
        {StatusBadge::danger(QStringLiteral("3"), window.get()), AppTheme::danger, AppTheme::dangerBg},
        {StatusBadge::warning(QStringLiteral("Мало"), window.get()), AppTheme::warning, AppTheme::warningBg},
    };
    for (const Case& c : cases) {
        // The theme constants are plain `QRgb` numbers. `fromRgba` keeps their alpha, which
        // building a `QColor` directly from the number would drop.
        EXPECT_EQ(c.badge->foreground(), QColor::fromRgba(c.foreground));
        EXPECT_EQ(c.badge->background(), QColor::fromRgba(c.background));
        const QImage image = c.badge->grab().toImage();
        // The pill's middle-left edge area is the background colour.
        EXPECT_EQ(image.pixelColor(4, image.height() / 2).rgb(), QColor::fromRgba(c.background).rgb());
    }
}

TEST_F(KitWidgets, ObscuredFieldStaysOneLineAndMasksWithBullets)
{
    // Both options are set on purpose. Hiding the text wins over the three lines, because masking
    // needs a `QLineEdit`; `QPlainTextEdit` has no password mode.
    LabeledField field(QStringLiteral("Пароль"), LabeledField::Options{.maxLines = 3, .obscure = true}, window.get());
    ASSERT_NE(field.lineEdit(), nullptr);
    EXPECT_EQ(field.textEdit(), nullptr);
    field.setText(QStringLiteral("секрет"));
    // Six letters give six bullets, while `text()` still has to return what was typed.
    EXPECT_EQ(field.lineEdit()->displayText(), QString(6, QChar(0x2022)));

    // With the masking off the three lines apply, so the field changes to the other kind of editor
    // and carries the text over. An editor pointer taken earlier must be fetched again after
    // `setObscure`.
    field.setObscure(false);
    ASSERT_NE(field.textEdit(), nullptr);
    EXPECT_EQ(field.text(), QStringLiteral("секрет"));
    field.setObscure(true);
    ASSERT_NE(field.lineEdit(), nullptr);
    EXPECT_EQ(field.lineEdit()->displayText(), QString(6, QChar(0x2022)));
}

TEST_F(KitWidgets, FieldRunsFormattersOnEveryEdit)
{
    // Keeps digits only and puts the caret at the end, the way money fields format input.
    InputFormatter digitsOnly = [](const TextEditValue&, const TextEditValue& next) {
        QString digits;
        for (QChar c : next.text) {
            if (c.isDigit())
                digits += c;
        }
        // The two numbers are the ends of the selection. Being equal, they mean a caret behind the
        // last digit with nothing selected.
        return TextEditValue{digits, static_cast<int>(digits.size()), static_cast<int>(digits.size())};
    };
    LabeledField field(QStringLiteral("Сумма"), LabeledField::Options{.formatters = {digitsOnly}}, window.get());
    field.show();
    field.setFocusToField();
    // Each key is a separate edit, so the text goes "1", "1", "15", "15", "150". The letter and
    // the dash are dropped as soon as they are typed.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("1a5-0"));
    EXPECT_EQ(field.text(), QStringLiteral("150"));
    EXPECT_EQ(field.lineEdit()->cursorPosition(), 3);
}

TEST_F(KitWidgets, FieldBorderFollowsFocusAndEnterSubmits)
{
    auto* layout = new QVBoxLayout(window.get());
    auto* first = new LabeledField(QStringLiteral("E-mail"), QStringLiteral("name@example.com"), window.get());
    auto* second = new LabeledField(QStringLiteral("Пароль"), QString(), window.get());
    layout->addWidget(first);
    layout->addWidget(second);
    // Focus takes effect only in an active window, so this comes before the checks of the focused
    // style.
    window->activateWindow();
    QSignalSpy submitted(first, &LabeledField::submitted);
    first->setFocusToField();
    // Lets pending activation and focus events arrive before the style is read.
    QApplication::processEvents();
    EXPECT_TRUE(first->isFocusedStyle());
    QTest::keyClick(first->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    second->setFocusToField();
    QApplication::processEvents();
    // The field that lost the focus must drop the style by itself; nothing tells it to here.
    EXPECT_FALSE(first->isFocusedStyle());
    EXPECT_TRUE(second->isFocusedStyle());
}

TEST_F(KitWidgets, MarkupInNamesIsShownAsTyped)
{
    // Holds tags, an entity and an image reference. A `QLabel` left at its default format would
    // detect such text as rich text and render it.
    const QString name = QStringLiteral("<b>Кафе</b> &amp; <img src=x>");
    AppLabel label(name, AppTheme::sans(), window.get());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    const QFontMetrics metrics(label.font());
    // Drawn as the literal characters: as wide as the whole text, tags included.
    EXPECT_GE(label.sizeHint().width(), metrics.horizontalAdvance(name));

    // The name is given as both of the longer texts, and every label inside is checked, so a label
    // added later is covered too.
    EmptyState empty(QStringLiteral("📦"), name, name, {}, {}, window.get());
    for (QLabel* child : empty.findChildren<QLabel*>())
        EXPECT_EQ(child->textFormat(), Qt::PlainText);
    LabeledField field(name, QString(), window.get());
    EXPECT_EQ(field.caption()->textFormat(), Qt::PlainText);
    EXPECT_EQ(field.caption()->text(), name);
}

// Gives each test its own folder with one readable picture in it.
class ProductThumbs : public WidgetTest {
protected:
    // The base class runs first because the tests use its `window`. A failed `ASSERT` here keeps
    // the test body from running.
    void SetUp() override
    {
        WidgetTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Twice as wide as high, so filling a square thumbnail takes more than plain scaling to
        // fit. The single colour makes any sampled pixel predictable.
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(QColor(10, 120, 200));
        picture = dir.filePath(QStringLiteral("photo.png"));
        ASSERT_TRUE(image.save(picture));
    }
    // Removes the folder and what is in it when the fixture is destroyed, so the files the tests
    // write need no cleaning up.
    QTemporaryDir dir;
    QString picture;
};

TEST_F(ProductThumbs, ChoosesBetweenEmojiAndPicture)
{
    // A file that exists but cannot be decoded, which is a different case from a missing one. It
    // is closed before use so that its bytes are on disk.
    QFile broken(dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();

    struct Case {
        QString path;
        ProductThumb::Shows shows;
    };
    // A path of spaces counts as no path, and a file URL is as good as a plain path. Whatever
    // cannot be shown as a picture ends in the emoji.
    const Case cases[] = {
        {QString(), ProductThumb::Shows::Emoji},
        {QStringLiteral("   "), ProductThumb::Shows::Emoji},
        {picture, ProductThumb::Shows::Picture},
        {QUrl::fromLocalFile(picture).toString(), ProductThumb::Shows::Picture},
        {dir.filePath(QStringLiteral("missing.png")), ProductThumb::Shows::Emoji},
        {broken.fileName(), ProductThumb::Shows::Emoji},
    };
    for (const Case& c : cases) {
        ProductThumb thumb(c.path, QStringLiteral("🍔"), 48, 12, window.get());
        EXPECT_EQ(thumb.shows(), c.shows) << c.path.toStdString();
    }
}

TEST_F(ProductThumbs, PictureFillsTheSquareAndEmojiSitsOnTheTile)
{
    ProductThumb photo(picture, QStringLiteral("🍔"), 48, 12, window.get());
    const QImage shown = photo.grab().toImage();
    // The centre of the 48 pixel square has to carry the photo's own colour.
    EXPECT_EQ(shown.pixelColor(24, 24).rgb(), QColor(10, 120, 200).rgb());
    // Corners are cut by the radius.
    EXPECT_NE(shown.pixelColor(0, 0).rgb(), QColor(10, 120, 200).rgb());

    ProductThumb emoji(QString(), QStringLiteral("🍔"), 48, 12, window.get());
    const QImage box = emoji.grab().toImage();
    // Near the left edge at half height, away from the emoji in the middle, so only the tile's
    // fill is sampled.
    EXPECT_EQ(box.pixelColor(4, 24).rgb(), QColor::fromRgba(AppTheme::tile).rgb());
}

TEST_F(ProductThumbs, DeletedFileFallsBackToEmoji)
{
    ProductThumb thumb(picture, QStringLiteral("☕"), 48, 12, window.get());
    EXPECT_EQ(thumb.shows(), ProductThumb::Shows::Picture);
    ASSERT_TRUE(QFile::remove(picture));
    // The path is the same as before, so `setImage` has to look at the file again and must not
    // skip the work because nothing seems to have changed.
    thumb.setImage(picture, QStringLiteral("☕"));
    EXPECT_EQ(thumb.shows(), ProductThumb::Shows::Emoji);
}

TEST_F(ProductThumbs, LocalImageGivesNoneWithoutFileAndFallbackWhenUndecodable)
{
    // The fallback would return a widget, so a null result shows that it is not used for a missing
    // file. Callers must be ready for null.
    EXPECT_EQ(localImage(dir.filePath(QStringLiteral("none.png")), [] { return new QWidget; }, 8, 40), nullptr);

    // Here the fallback returns null, so a widget in the result can only come from the decoded
    // picture.
    QWidget* shown = localImage(picture, [] { return nullptr; }, 8, 40, window.get());
    ASSERT_NE(shown, nullptr);
    // The 40 by 20 picture is given a square widget, so the size comes from the argument and not
    // from the file.
    EXPECT_EQ(shown->size(), QSize(40, 40));

    QFile broken(dir.filePath(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("garbage");
    broken.close();
    auto* fallback = new QWidget;
    fallback->setObjectName(QStringLiteral("fallback"));
    QWidget* replaced = localImage(broken.fileName(), [&] { return fallback; }, 8, 40, window.get());
    // The very widget made by the fallback is returned, without a wrapper around it.
    EXPECT_EQ(replaced, fallback);
}

}  // namespace
