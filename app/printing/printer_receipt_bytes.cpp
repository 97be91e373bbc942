/*
 * Turns one ReceiptData into printer commands by two routes that keep the same order of sections:
 * heading, items, sums, total, payment, footer, cut. buildReceiptBytes tries the generator route
 * first and, on a GeneratorError, builds the receipt anew by the raw route. The generator route
 * describes layout with styles and twelve-unit rows, while the raw route counts characters and
 * switches printer modes itself. Both share quantityLine and the rule that a surcharge or discount
 * of zero or less prints no line.
 */
#include "app/printing/printer_receipt_bytes.h"

#include "app/printing/escpos_generator.h"
#include "app/printing/escpos_text.h"
#include "app/utils/format.h"

using escpos::Align;
using escpos::Column;
using escpos::Styles;

namespace {

constexpr char ESC = 27;
constexpr char GS = 29;

// An absent address and an empty one are treated alike, so neither leaves a blank line in the
// heading.
bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

QString quantityLine(const ReceiptLine& line)
{
    return QStringLiteral("  ") + escpos::qtyText(line.qty) + QStringLiteral(" x ") + groupNum(line.price);
}

}  // namespace

QByteArray buildReceiptBytes(const ReceiptData& data, int paperMm, const QString& profileName)
{
    try {
        // The generator hands over its bytes just when it has finished, so a failure halfway
        // leaves nothing of the Cyrillic version in the fallback receipt.
        return buildReceiptViaGenerator(data, paperMm, profileName);
    } catch (const escpos::GeneratorError&) {
        return buildRawReceipt(data, paperMm);
    }
}

QByteArray buildReceiptViaGenerator(const ReceiptData& data, int paperMm, const QString& profileName)
{
    const auto profile = escpos::loadProfile(profileName);
    if (!profile)
        throw escpos::GeneratorError("printer profile missing: " + profileName.toStdString());
    escpos::Generator gen(paperMm, *profile);
    const QString cp866 = QStringLiteral("CP866");
    const auto safe = escpos::cp866Safe;

    // Styles are built by copying, so order matters: the code table must be set on `left` before
    // `right` and `centred` copy it, and `bigRight` takes bold and double size from `bigLeft`. A
    // field set on a source after the copy would not reach the others.
    Styles left;
    left.codeTable = cp866;
    Styles right = left;
    right.align = Align::Right;
    Styles centred = left;
    centred.align = Align::Center;
    Styles title = centred;
    title.bold = true;
    title.height = title.width = 2;
    Styles bigLeft = left;
    bigLeft.bold = true;
    bigLeft.height = bigLeft.width = 2;
    Styles bigRight = bigLeft;
    bigRight.align = Align::Right;

    // A row is shared out in twelve units: pair(7, ...) leaves 12 - 7 = 5 for the right column,
    // pair(6, ...) halves the line. leftUnits must stay below 12 for the right column to have any
    // width.
    auto pair = [&](int leftUnits, const QString& l, const Styles& ls, const QString& r, const Styles& rs) {
        return gen.row({Column{leftUnits, l, ls}, Column{12 - leftUnits, r, rs}});
    };

    QByteArray out = gen.reset();
    out += gen.setGlobalCodeTable(cp866);
    out += gen.text(safe(data.cafeName), title);
    if (hasText(data.address))
        out += gen.text(safe(*data.address), centred);
    out += gen.hr('-');
    out += pair(6, safe(QStringLiteral("Чек ") + data.number), left, safe(data.dateText), right);
    out += gen.text(safe(QStringLiteral("Кассир: ") + data.cashier), left);
    out += gen.hr('-');
    for (const ReceiptLine& line : data.lines) {
        // An item takes two rows: its name across the full width, then quantity and price on the
        // left with the amount on the right.
        out += gen.text(safe(line.name), left);
        // Numbers only, but a negative one carries the minus sign U+2212, which code page 866
        // lacks: sanitised like every other text, so it prints as "-" instead of failing.
        out += pair(7, safe(quantityLine(line)), left, safe(groupNum(escpos::lineAmount(line.price, line.qty))),
                    right);
    }
    out += gen.hr('-');
    out += pair(7, safe(QStringLiteral("Подытог")), left, safe(sum(data.subtotal)), right);
    // The discount is held as a positive number and gets its minus sign here; service and rent get
    // a plus in the same way. The built-in label is used just when the data has none, so an empty
    // label stays empty.
    if (data.discount > 0)
        out += pair(7, safe(data.discountLabel.value_or(QStringLiteral("Скидка"))), left,
                    safe(QStringLiteral("-") + sum(data.discount)), right);
    if (data.service > 0)
        out += pair(7, safe(data.serviceLabel.value_or(QStringLiteral("Обслуживание"))), left,
                    safe(QStringLiteral("+") + sum(data.service)), right);
    if (data.rent > 0)
        out += pair(7, safe(data.rentLabel.value_or(QStringLiteral("Аренда стола"))), left,
                    safe(QStringLiteral("+") + sum(data.rent)), right);
    // Double width doubles the room each character needs, so the total gets 6 units instead of the
    // 5 that the other sums have.
    out += pair(6, safe(QStringLiteral("ИТОГО")), bigLeft, safe(sum(data.total)), bigRight);
    out += gen.text(safe(QStringLiteral("Оплата: ") + data.payment), left);
    out += gen.hr('=');
    out += gen.feed(1);
    out += gen.text(safe(data.footer), centred);
    out += gen.feed(2);
    out += gen.cut();
    return out;
}

QByteArray buildRawReceipt(const ReceiptData& data, int paperMm)
{
    // 58 selects 32 characters a line; any other value, such as 80 or 0, selects 42.
    const int width = paperMm == 58 ? 32 : 42;
    QByteArray out;
    // Latin-1 has one byte per character, so text length and printed columns agree. toLatin1()
    // does not throw on a character it cannot map, so an odd name cannot stop this route.
    auto line = [&](const QString& text) {
        out.append(escpos::translit(text).toLatin1());
        out.append('\n');
    };
    auto rule = [&](char ch) {
        out.append(QByteArray(width, ch));
        out.append('\n');
    };

    // ESC @ puts the printer back to its initial modes, so it must precede the mode commands
    // below; a job cut short earlier could have left bold or centring on.
    out.append(escpos::cmd({ESC, '@'}));
    // Centring and bold start together but end apart: bold stops after the name, while centring
    // lasts through the address until ESC a 0.
    out.append(escpos::cmd({ESC, 'a', 1, ESC, 'E', 1}));
    line(data.cafeName);
    out.append(escpos::cmd({ESC, 'E', 0}));
    if (hasText(data.address))
        line(*data.address);
    out.append(escpos::cmd({ESC, 'a', 0}));
    rule('-');
    escpos::row2(out, QStringLiteral("Chek ") + data.number, data.dateText, width);
    line(QStringLiteral("Kassir: ") + data.cashier);
    rule('-');
    for (const ReceiptLine& item : data.lines) {
        line(item.name);
        escpos::row2(out, quantityLine(item), groupNum(escpos::lineAmount(item.price, item.qty)), width);
    }
    rule('-');
    escpos::row2(out, QStringLiteral("Podytog"), sum(data.subtotal), width);
    if (data.discount > 0)
        escpos::row2(out, data.discountLabel.value_or(QStringLiteral("Skidka")),
                     QStringLiteral("-") + sum(data.discount), width);
    if (data.service > 0)
        escpos::row2(out, data.serviceLabel.value_or(QStringLiteral("Obsluzhivanie")),
                     QStringLiteral("+") + sum(data.service), width);
    if (data.rent > 0)
        escpos::row2(out, data.rentLabel.value_or(QStringLiteral("Arenda stola")),
                     QStringLiteral("+") + sum(data.rent), width);
    // Bold is a printer mode, not part of the text, so it has to be switched off after the total
    // or the payment and footer would be bold too.
    out.append(escpos::cmd({ESC, 'E', 1}));
    escpos::row2(out, QStringLiteral("ITOGO"), sum(data.total), width);
    out.append(escpos::cmd({ESC, 'E', 0}));
    line(QStringLiteral("Oplata: ") + data.payment);
    rule('=');
    out.append('\n');
    out.append(escpos::cmd({ESC, 'a', 1}));
    line(data.footer);
    out.append(escpos::cmd({ESC, 'a', 0}));
    // The feed moves the footer past the cutter, which sits beyond the print head; cutting first
    // would leave the last lines on the wrong side.
    out.append(escpos::cmd({ESC, 'd', 3}));
    out.append(escpos::cmd({GS, 'V', 0}));
    return out;
}
