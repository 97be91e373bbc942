/*
 * Builds ESC/POS byte strings and hands them back to the caller; nothing here talks to a device.
 * The paper width becomes a dot count, and rules and rows are laid out from it in fixed-width
 * characters. Text, rules and rows send alignment and style ahead of their characters, so a piece
 * does not inherit the style of the one before. The table chosen through setGlobalCodeTable is the
 * only state that changes after construction; reset and the style bytes send it again.
 */
#include "app/printing/escpos_generator.h"

#include "app/printing/escpos_cp866.h"
#include "app/printing/escpos_text.h"

#include <algorithm>

namespace escpos {
namespace {

constexpr char ESC = 27;
constexpr char GS = 29;
constexpr char FS = 28;

}  // namespace

std::optional<Profile> loadProfile(const QString& name)
{
    if (name != QLatin1String("default"))
        return std::nullopt;
    // Numbers of the common Epson-compatible firmware.
    static const Profile profile{QStringLiteral("default"),
                                 {{QStringLiteral("CP437"), 0}, {QStringLiteral("CP866"), 17}}};
    return profile;
}

Generator::Generator(int paperMm, Profile profile)
    : _dots(paperMm == 58 ? 384 : 576), _profile(std::move(profile))
{
}

int Generator::codePageNumber(const QString& name) const
{
    const auto it = _profile.codePages.constFind(name);
    if (it == _profile.codePages.constEnd())
        throw GeneratorError("code page not in the printer profile: " + name.toStdString());
    return it.value();
}

QByteArray Generator::encode(const QString& text) const
{
    // Only CP866 is in use; a text it cannot hold fails the whole generation.
    auto bytes = encodeCp866(text);
    if (!bytes)
        throw GeneratorError("text not encodable in the code page");
    return *bytes;
}

QByteArray Generator::reset() const
{
    // ESC @ puts the printer back to its defaults, the code table included, so the remembered
    // table has to follow it, not precede it.
    QByteArray out = cmd({ESC, '@'});
    if (_globalTable)
        out.append(cmd({ESC, 't', *_globalTable}));
    out.append(cmd({ESC, 'M', 0}));
    return out;
}

QByteArray Generator::setGlobalCodeTable(const QString& name)
{
    // The lookup throws before the assignment, so an unknown name leaves the earlier table in
    // force.
    _globalTable = codePageNumber(name);
    return cmd({ESC, 't', *_globalTable});
}

QByteArray Generator::styleBytes(const Styles& styles) const
{
    // Width less one sits in the high four bits and height less one in the low four: double width
    // and double height give 0x11. The clamp keeps both halves in range.
    const int size = ((std::clamp(styles.width, 1, 8) - 1) << 4) | (std::clamp(styles.height, 1, 8) - 1);
    QByteArray out = cmd({ESC, 'E', styles.bold ? 1 : 0, GS, '!', size});
    if (!styles.codeTable.isEmpty())
        out.append(cmd({ESC, 't', codePageNumber(styles.codeTable)}));
    else if (_globalTable)
        out.append(cmd({ESC, 't', *_globalTable}));
    out.append(cmd({FS, '.'}));  // leave double-byte character mode
    return out;
}

QByteArray Generator::text(const QString& text, const Styles& styles) const
{
    const int align = styles.align == Align::Center ? 1 : styles.align == Align::Right ? 2 : 0;
    QByteArray out = cmd({ESC, 'a', align});
    out.append(styleBytes(styles));
    out.append(encode(text));
    out.append('\n');
    return out;
}

QByteArray Generator::hr(char ch) const
{
    QByteArray out = cmd({ESC, 'a', 0});
    out.append(styleBytes(Styles{}));
    out.append(QByteArray(charsPerLine(), ch));
    out.append('\n');
    return out;
}

QByteArray Generator::row(const QList<Column>& columns) const
{
    // Each text is placed at an absolute dot position (ESC $): left-aligned at its column's
    // start, right-aligned ending at its column's end. A text that would overlap the one before
    // it on the line moves to a new line, so nothing is printed over anything else.
    const int unitDots = _dots / 12;
    QByteArray out = cmd({ESC, 'a', 0});
    int columnStart = 0;
    int cursor = 0;
    for (const Column& column : columns) {
        const int columnEnd = columnStart + column.units * unitDots;
        const QByteArray bytes = encode(column.text);
        // On 58 mm paper a unit is 384 / 12 = 32 dots. A six-unit first column ends at dot 192, so
        // five right-aligned characters of normal width take 60 dots and start at 132.
        const int textDots = static_cast<int>(bytes.size()) * kCharDots * std::clamp(column.styles.width, 1, 8);
        const int start =
            column.styles.align == Align::Right ? std::max(0, columnEnd - textDots) : columnStart;
        // The cursor is the dot where the text on this line ends. Wrapping leaves columnStart
        // alone, so a moved text keeps its column.
        if (start < cursor && !bytes.isEmpty()) {
            out.append('\n');
            cursor = 0;
        }
        out.append(styleBytes(column.styles));
        // Low byte first: dot 300 is sent as 44, 1.
        out.append(cmd({ESC, '$', start % 256, start / 256}));
        out.append(bytes);
        cursor = std::max(cursor, start + textDots);
        columnStart = columnEnd;
    }
    out.append('\n');
    return out;
}

QByteArray Generator::feed(int lines) const
{
    // The count travels as a single byte, hence the clamp.
    return cmd({ESC, 'd', std::clamp(lines, 0, 255)});
}

QByteArray Generator::cut() const
{
    QByteArray out(5, '\n');
    out.append(cmd({GS, 'V', 0}));
    return out;
}

}  // namespace escpos
