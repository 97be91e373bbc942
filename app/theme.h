#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

// A font with its colour and optional line height and letter spacing: what a text is drawn in.
struct TextStyle {
    QFont font;
    QColor color;
    // Line height as a multiple of the font size; 0 keeps the font's own.
    qreal height = 0;
};

// Named options of AppTheme::sans, in the order designated initialisers must name them.
struct SansTextOptions {
    qreal size = 15;
    int weight = 400;
    QColor color = QColor::fromRgba(0xFF141413);
    qreal height = 0;
    qreal letterSpacing = 0;
};

// The application's look: the colour roles every screen repeats, the two type families and
// the theme that the application object is set up with.
class AppTheme {
public:
    // Colour roles (ARGB).
    static constexpr QRgb accent = 0xFFD97757;
    static constexpr QRgb background = 0xFFFAF9F5;
    static constexpr QRgb ink = 0xFF141413;
    static constexpr QRgb muted = 0xFF6E6B63;
    static constexpr QRgb faint = 0xFF9C9A92;
    static constexpr QRgb line = 0xFFE3E0D5;
    static constexpr QRgb border = 0xFFD1CEC2;
    static constexpr QRgb tile = 0xFFF0EEE6;
    static constexpr QRgb success = 0xFF788C5D;
    static constexpr QRgb successBg = 0xFFEDF1E6;
    static constexpr QRgb danger = 0xFFBF4D43;
    static constexpr QRgb dangerBg = 0xFFF9E9E7;
    static constexpr QRgb warning = 0xFFC9944A;
    static constexpr QRgb warningBg = 0xFFF8EFDF;
    static constexpr QRgb accentText = 0xFFC96442;
    static constexpr QRgb accentTint = 0xFFF6E9E2;
    static constexpr QRgb darkSurface = 0xFF2D2C28;
    static constexpr QRgb cardShadow = 0x0F141413;
    static constexpr QRgb white = 0xFFFFFFFF;
    // The dimmed layer behind modal sheets and dialogs.
    static constexpr QRgb scrim = 0x8A000000;

    static QColor color(QRgb argb) { return QColor::fromRgba(argb); }

    static constexpr const char* sansFamily = "Inter";
    static constexpr const char* serifFamily = "Lora";
    static constexpr const char* emojiFamily = "Noto Color Emoji";
    static constexpr const char* iconFamily = "Material Icons";

    using SansOptions = SansTextOptions;
    // Inter, for every label, field and button: AppTheme::sans({.size = 13, .weight = 600}).
    static TextStyle sans(const SansOptions& options = {});
    // Lora, for titles, sheet headers and dialog titles.
    static TextStyle serif(int weight, qreal size, QColor color = QColor::fromRgba(ink));

    static QFont sansFont(qreal size = 15, int weight = 400);
    static QFont serifFont(qreal size, int weight);
    static QFont emojiFont(qreal size);
    // The Material icon font at a pixel size; draw an icon as its code point (see icons.h).
    static QFont iconFont(qreal size);

    // Sets the widget's font and text colour to the style.
    static void applyStyle(QWidget* widget, const TextStyle& style);

    // The theme: loads the fonts, sets the palette, the default font and the base style sheet
    // of the application. Call once after the application object exists.
    static void apply(QApplication& app);

    // Loads every font file of the program's data folder into the font database, once (the
    // first font the theme makes does it too). A missing folder or file is logged once and the
    // system fonts stand in.
    static void loadFonts();
    // Folders searched for the fonts, first match wins.
    static QStringList fontFolders();
    // Families that loaded (for diagnostics and tests).
    static QStringList loadedFamilies();
};
