/*
 * Loads the bundled fonts, builds the fonts and text styles that widgets draw with, and dresses
 * the application object in one style, palette and style sheet. Text fonts from sansFont and
 * serifFont pass through familyFont, which triggers loadFonts first, so they can be asked for
 * before apply has run. The loaded family names gather in one static list that loadFonts fills and
 * loadedFamilies hands out. A missing folder, file or family leads to a warning, not a failure.
 */
#include "app/theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>
#include <QtDebug>

#include "app/widgets/dropdown_wheel.h"
#include "app/widgets/touch_scrolling.h"

namespace {

QStringList& loadedFamilyList()
{
    // Built on first use, so no static initialisation order matters; the reference lets loadFonts
    // append to the same list that loadedFamilies copies.
    static QStringList families;
    return families;
}

// Emoji inside a label, a product name or a button come from the colour emoji font when the
// text face has no glyph for them, and the few signs both lack (the full-width plus of the add
// buttons) from "Tolmaro Symbols", which the build makes from Inter.
QFont familyFont(const char* family, qreal size, int weight)
{
    // The fallback faces exist only in the program's font folder: a window drawn before (or
    // without) the theme still finds them.
    AppTheme::loadFonts();
    QFont font;
    // Order is precedence: a glyph is looked up in the text face first, then in the emoji face,
    // then in the symbols.
    font.setFamilies({QString::fromLatin1(family), QString::fromLatin1(AppTheme::emojiFamily),
                      QStringLiteral("Tolmaro Symbols")});
    // Qt rejects pixel sizes of zero or less, hence the floor of 1: 13.4 gives 13, and 0.3 rounds
    // to 0 and becomes 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Qt's own drawing with the few hints the look fixes: hidden text is masked with "•".
class AppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        // Every other hint must go on to the base style, or Qt's normal behaviour would be lost.
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QString hex(QRgb argb)
{
    // Alpha is dropped: 0xFF2D2C28 becomes "#2d2c28". A translucent colour would come out opaque.
    return QColor::fromRgba(argb).name(QColor::HexRgb);
}

QString baseStyleSheet()
{
    return QStringLiteral(
               "QToolTip { color: white; background: %1; border: none; padding: 6px; }"
               "QScrollArea { background: transparent; border: none; }"
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 32px; }"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }"
               "QScrollBar::handle:horizontal { background: %2; border-radius: 3px; min-width: 32px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(hex(AppTheme::darkSurface), hex(AppTheme::border));
}

}  // namespace

TextStyle AppTheme::sans(const SansOptions& options)
{
    TextStyle style{sansFont(options.size, options.weight), options.color, options.height};
    // Spacing is an absolute number of pixels, not a percentage; at 0 the font's own spacing
    // setting stays untouched.
    if (options.letterSpacing != 0)
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, options.letterSpacing);
    return style;
}

TextStyle AppTheme::serif(int weight, qreal size, QColor color)
{
    return TextStyle{serifFont(size, weight), color, 0};
}

QFont AppTheme::sansFont(qreal size, int weight)
{
    return familyFont(sansFamily, size, weight);
}

QFont AppTheme::serifFont(qreal size, int weight)
{
    return familyFont(serifFamily, size, weight);
}

QFont AppTheme::emojiFont(qreal size)
{
    // The family is just named here, without a call to loadFonts, so the bundled face is found
    // once apply or a text font has loaded it.
    QFont font(QString::fromLatin1(emojiFamily));
    font.setPixelSize(qMax(1, qRound(size)));
    return font;
}

QFont AppTheme::iconFont(qreal size)
{
    QFont font(QString::fromLatin1(iconFamily));
    font.setPixelSize(qMax(1, qRound(size)));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The line height in the style is not applied here; letter spacing does arrive, because it travels
// inside the font.
void AppTheme::applyStyle(QWidget* widget, const TextStyle& style)
{
    widget->setFont(style.font);
    // Starting from the widget's current palette keeps its other roles. Which text role is read
    // depends on the widget kind, so three are set, and setColor without a group covers the
    // disabled state too.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, style.color);
    palette.setColor(QPalette::Text, style.color);
    palette.setColor(QPalette::ButtonText, style.color);
    widget->setPalette(palette);
}

QStringList AppTheme::fontFolders()
{
    QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/data/fonts")};
#ifdef TOLMARO_BUILD_FONTS_DIR
    // Test programs live deeper in the build tree than the program; they use its data folder.
    folders << QStringLiteral(TOLMARO_BUILD_FONTS_DIR);
#endif
    return folders;
}

QStringList AppTheme::loadedFamilies()
{
    return loadedFamilyList();
}

void AppTheme::loadFonts()
{
    static bool done = false;
    // Without a GUI application the font database cannot be used; done stays false then, so a
    // later call tries again.
    if (done || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Set before the work, so a failed search is not repeated and its warning appears once.
    done = true;

    QDir folder;
    for (const QString& path : fontFolders()) {
        if (QDir(path).exists()) {
            folder = QDir(path);
            break;
        }
    }
    // A default QDir has the path ".", which here means that no candidate folder existed.
    if (folder.path() == QStringLiteral(".")) {
        qWarning().noquote() << "theme: no font folder found; system fonts stand in";
        return;
    }

    // Sorting by name keeps the load order independent of the file system.
    const QStringList files = folder.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                               QDir::Files, QDir::Name);
    QStringList failed;
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(file));
        if (id < 0) {
            failed << file;
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            // Several files, such as separate weights, can carry the same family, so a name
            // already listed is skipped.
            if (!loadedFamilyList().contains(family))
                loadedFamilyList() << family;
        }
    }
    if (!failed.isEmpty())
        qWarning().noquote() << "theme: fonts that did not load:" << failed.join(QStringLiteral(", "));
    // Checks family names rather than files, since a font that loads may still register under a
    // different name than the one the theme asks for.
    for (const char* family : {sansFamily, serifFamily, emojiFamily, iconFamily}) {
        if (!loadedFamilyList().contains(QString::fromLatin1(family)))
            qWarning().noquote() << "theme: font family" << family << "missing; a system font stands in";
    }
}

void AppTheme::apply(QApplication& app)
{
    loadFonts();
    // One look on every platform, drawn by Qt rather than by the system's widget style.
    static bool styled = false;
    // A repeated apply keeps the installed style, while palette, font and style sheet are set
    // anew. The application owns the style, and the proxy owns its Fusion base.
    if (!styled) {
        styled = true;
        app.setStyle(new AppStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    }

    QPalette palette;
    palette.setColor(QPalette::Window, color(background));
    palette.setColor(QPalette::WindowText, color(ink));
    palette.setColor(QPalette::Base, color(white));
    palette.setColor(QPalette::AlternateBase, color(tile));
    palette.setColor(QPalette::Text, color(ink));
    palette.setColor(QPalette::Button, color(white));
    palette.setColor(QPalette::ButtonText, color(ink));
    palette.setColor(QPalette::BrightText, color(white));
    palette.setColor(QPalette::Highlight, color(accent));
    palette.setColor(QPalette::HighlightedText, color(white));
    palette.setColor(QPalette::PlaceholderText, color(faint));
    palette.setColor(QPalette::Link, color(accent));
    palette.setColor(QPalette::ToolTipBase, color(darkSurface));
    palette.setColor(QPalette::ToolTipText, color(white));
    palette.setColor(QPalette::Light, color(white));
    palette.setColor(QPalette::Midlight, color(line));
    palette.setColor(QPalette::Mid, color(border));
    palette.setColor(QPalette::Dark, color(muted));
    palette.setColor(QPalette::Shadow, color(ink));
    // These must follow the general settings above: setColor without a group writes all groups and
    // would overwrite the disabled colours.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, color(faint));
    palette.setColor(QPalette::Disabled, QPalette::Text, color(faint));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, color(faint));
    app.setPalette(palette);
    app.setFont(sansFont(15, 400));
    app.setStyleSheet(baseStyleSheet());
    // How pages respond to a finger and to the wheel, the same on every screen.
    installTouchScrolling(app);
    installDropdownWheelRule(app);
}
