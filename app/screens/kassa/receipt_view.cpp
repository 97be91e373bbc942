/*
 * Builds the page of a paid sale once, in the constructor: a fixed header above a scroll area
 * whose column holds the receipt card and two buttons. buildPanel() fills the card from top to
 * bottom out of _data and the venue's details in AppState, which is not kept, so later changes
 * there do not reach an open page. Amounts arrive already worked out and are only formatted here.
 * Printing goes another way: showEvent() and the print button both end in print(), which hands
 * over _data.printable and not what the widgets show.
 */
#include "app/screens/kassa/receipt_view.h"

#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/navigation.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

QString dashedRuleText(int width)
{
    // The division drops the remainder: 300 / 7 gives 42 pairs, 84 characters. A width under 7,
    // negative ones included, gives an empty text.
    return QStringLiteral("- ").repeated(std::max(0, width / 7));
}

namespace {

// A dashed rule across the available width, in small light-grey type with 10 px above and below.
class DashedRule : public QWidget {
public:
    explicit DashedRule(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dashedRule"));
        // Leaves a 16 px band for the text once paintEvent() takes 10 px off the top and the
        // bottom, so these numbers must change together.
        setFixedHeight(36);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(AppTheme::sansFont(11));
        painter.setPen(AppTheme::color(0xFFC8C5BA));
        painter.setClipRect(rect());
        // The text is built from the current width at each paint, so the rule follows a resize
        // without stored state. The 7 px a pair is a fixed figure, not measured from the font;
        // where the pairs come out wider, the end is cut at the edge.
        painter.drawText(QRect(0, 10, width(), height() - 20), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         dashedRuleText(width()));
    }
};

AppLabel* label(const QString& text, const TextStyle& style, QWidget* parent)
{
    return new AppLabel(text, style, parent);
}

// A row with the left text and the right text at opposite ends.
QWidget* row(QWidget* left, QWidget* right, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(12);
    // The layout moves both widgets under box, so the parent they were created with is only their
    // first owner. The left one takes the spare width; the right one keeps its own size and stays
    // at the top when the left text wraps.
    layout->addWidget(left, 1);
    layout->addWidget(right, 0, Qt::AlignRight | Qt::AlignTop);
    return box;
}

// Key in small grey, value in small medium weight.
QWidget* keyValue(const QString& key, const QString& value, QWidget* parent)
{
    auto* k = label(key, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), parent);
    auto* v = label(value, AppTheme::sans({.size = 13, .weight = 500}), parent);
    // The name is made from the caption shown, so rewording a caption also renames its value
    // label: "Чек" gives "kv:Чек".
    v->setObjectName(QStringLiteral("kv:") + key);
    return row(k, v, parent);
}

QWidget* amountRow(const QString& left, const QString& right, QColor color, QWidget* parent)
{
    auto* l = label(left, AppTheme::sans({.size = 14, .color = color}), parent);
    auto* r = label(right, AppTheme::sans({.size = 14, .weight = 600, .color = color}), parent);
    // The name holds the whole left text, changing parts included: a 10 percent discount gives
    // "amount:Скидка 10%".
    r->setObjectName(QStringLiteral("amount:") + left);
    return row(l, r, parent);
}

}  // namespace

// Both arguments are moved into the members before the body runs, so everything below,
// buildPanel() included, has to read _data and not data.
ReceiptView::ReceiptView(const AppState& app, ReceiptViewData data, PrinterPickerOptions printing, QWidget* parent)
    : QWidget(parent), _data(std::move(data)), _printing(std::move(printing))
{
    setObjectName(QStringLiteral("receiptView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppTheme::color(AppTheme::background));
    // Child widgets inherit this palette, so those that fill themselves with the window colour
    // match the page.
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = label(QStringLiteral("Оплачено ✓"),
                         AppTheme::sans({.size = 16, .weight = 700, .color = AppTheme::color(AppTheme::success)}), this);
    header->setObjectName(QStringLiteral("receiptHeader"));
    header->setAlignment(Qt::AlignCenter);
    header->setFixedHeight(46);
    // Added to the page and not to the scrolled column, so it stays in view while a long receipt
    // scrolls.
    layout->addWidget(header);

    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the viewport; without it the column could neither be
    // centred nor rewrap its names on a resize.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 8, 16, 24);
    auto* column = new QWidget(body);
    column->setMaximumWidth(520);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    columnLayout->addWidget(buildPanel(app));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* newCheckButton = new PrimaryButton(QStringLiteral("Новый чек"), [this] { newCheck(); }, column);
    newCheckButton->setFullWidth(true);
    newCheckButton->setAccessibleName(QStringLiteral("Новый чек"));
    auto* printButton = new SecondaryButton(QStringLiteral("🖨 Печать"), [this] { print(); }, column);
    printButton->setFullWidth(true);
    printButton->setFixedHeight(48);
    printButton->setAccessibleName(QStringLiteral("🖨 Печать"));
    buttons->addWidget(newCheckButton, 1);
    buttons->addWidget(printButton, 1);
    columnLayout->addLayout(buttons);
    // Takes the spare height of a tall window, so the card and the buttons keep their own heights
    // at the top.
    columnLayout->addStretch(1);

    // The 1:100:1 shares give the column nearly all of a narrow page. Once it reaches its 520 px
    // limit, the rest goes to the sides: a body 800 wide has 768 inside its margins, which leaves
    // 248, or 124 on each side.
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    // The body was made without a parent; the scroll area owns it from here, and with it the card
    // and the buttons.
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
}

QWidget* ReceiptView::buildPanel(const AppState& app)
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    const QColor muted = AppTheme::color(AppTheme::muted);

    auto* name = label(app.cafeInfo.value(QStringLiteral("name")).toString(), AppTheme::serif(700, 20), content);
    name->setObjectName(QStringLiteral("venueName"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    v->addWidget(name);
    const QString address = app.cafeInfo.value(QStringLiteral("address")).toString();
    // Without an address the separator goes too, so the line does not begin with " · ".
    auto* place = label(address.isEmpty() ? QStringLiteral("Касса №1") : address + QStringLiteral(" · Касса №1"),
                        AppTheme::sans({.size = 12, .color = muted}), content);
    place->setObjectName(QStringLiteral("venuePlace"));
    place->setAlignment(Qt::AlignCenter);
    place->setWordWrap(true);
    v->addWidget(place);

    v->addWidget(new DashedRule(content));
    v->addWidget(keyValue(QStringLiteral("Чек"), QStringLiteral("№") + QString::number(_data.number), content));
    v->addWidget(keyValue(QStringLiteral("Кассир"), _data.cashierName, content));
    v->addWidget(keyValue(QStringLiteral("Открыт"), _data.opened, content));
    v->addWidget(keyValue(QStringLiteral("Закрыт"), _data.closed, content));
    // Depends on the name being set, not on its text: a sale without a client has no row, while a
    // set but empty name still gets one.
    if (_data.clientName)
        v->addWidget(keyValue(QStringLiteral("Клиент"), *_data.clientName, content));
    v->addWidget(new DashedRule(content));

    for (const ReceiptViewLine& line : _data.lines) {
        auto* left = new QWidget(content);
        auto* leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->setSpacing(1);
        auto* lineName = label(line.name, AppTheme::sans({.size = 14, .weight = 600}), left);
        lineName->setWordWrap(true);
        leftLayout->addWidget(lineName);
        leftLayout->addWidget(label(line.qtyText, AppTheme::sans({.size = 12, .color = muted}), left));
        auto* amount = label(line.amountText, AppTheme::sans({.size = 14, .weight = 700}), content);
        auto* goods = row(left, amount, content);
        // All goods rows share this name, so they are found as a group and not one by one.
        goods->setObjectName(QStringLiteral("goodsLine"));
        v->addWidget(goods);
    }
    const QColor ink = AppTheme::color(AppTheme::ink);
    // The amount decides, not the percent, so a discount of 0 leaves no row. The discount is held
    // as a positive number, which is why the minus is added to the text.
    if (_data.discount > 0)
        v->addWidget(amountRow(QStringLiteral("Скидка ") + QString::number(_data.discountPct) + QStringLiteral("%"),
                               QStringLiteral("−") + groupNum(_data.discount), AppTheme::color(AppTheme::success),
                               content));
    // The default caption stands in only for an unset label; a label set to an empty text stays
    // empty. The rent below works the same way.
    if (_data.service > 0)
        v->addWidget(amountRow(_data.serviceLabel.value_or(QStringLiteral("Обслуживание")),
                               QStringLiteral("+") + groupNum(_data.service), ink, content));
    if (_data.rent > 0)
        v->addWidget(amountRow(_data.rentLabel.value_or(QStringLiteral("Аренда стола")),
                               QStringLiteral("+") + groupNum(_data.rent), ink, content));
    v->addWidget(new DashedRule(content));

    // Shown as given, not summed from the rows above, so those rows and due have to agree before
    // they get here.
    auto* total = label(sum(_data.due), AppTheme::serif(700, 24), content);
    total->setObjectName(QStringLiteral("receiptTotal"));
    v->addWidget(row(label(QStringLiteral("ИТОГО"), AppTheme::sans({.size = 15, .weight = 700}), content), total,
                     content));
    for (const ReceiptPayLine& pay : _data.payLines) {
        auto* amount = label(pay.amountText, AppTheme::sans({.size = 12, .color = muted}), content);
        amount->setObjectName(QStringLiteral("pay:") + pay.label);
        v->addWidget(row(label(pay.label, AppTheme::sans({.size = 12, .color = muted}), content), amount, content));
    }
    if (_data.change > 0)
        v->addWidget(amountRow(QStringLiteral("Сдача"), groupNum(_data.change), ink, content));
    v->addWidget(new DashedRule(content));
    auto* thanks = label(QStringLiteral("Спасибо! Рахмат! 🙏"), AppTheme::sans({.size = 14}), content);
    thanks->setAlignment(Qt::AlignCenter);
    v->addWidget(thanks);

    // Has no parent yet; the constructor gives it one by adding it to the column.
    auto* card = new AppCard(content, QMargins(22, 22, 22, 18));
    card->setObjectName(QStringLiteral("receiptPanel"));
    return card;
}

void ReceiptView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_autoPrintDone || !_data.autoPrint)
        return;
    // A page that is hidden and shown again gets another show event. Setting the flag before the
    // call is queued keeps a second event from queuing a second print.
    _autoPrintDone = true;
    // After the first frame: the queued call runs once the pending paint is done, and only while
    // the view still exists.
    QTimer::singleShot(0, this, [this] { print(); });
}

void ReceiptView::print()
{
    // Looks at neither _autoPrintDone nor _data.autoPrint, so each press of the button sends the
    // receipt again.
    ensurePrinterAndPrint(this, _data.printable, _printing);
}

void ReceiptView::newCheck()
{
    // Resets nothing itself: the page only reports kNewCheck, and what follows is up to the code
    // that receives the result.
    Navigator::popFrom(this, kNewCheck);
}
