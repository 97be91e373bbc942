// The cash-flow and salary tabs.
#include "app/screens/finance/cash_flow_figures.h"
#include "app/screens/finance/finance_figures.h"
#include "app/screens/finance/finance_tabs.h"
#include "app/screens/finance/finance_widgets.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/list_card.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace finance {

namespace {

// A full-width box with a tint and a border of its own colour family.
class TintedBox : public QWidget {
public:
    // Takes no parent: the box gains one, and with it an owner, when it is added to a layout that
    // is installed on a widget.
    TintedBox(QColor fill, QColor border) : fill_(fill), border_(border) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A caller that passes the same colour for fill and border gets a box with no visible
        // outline, as the net-flow box and the salary notice do.
        painter.setPen(QPen(border_, 1));
        painter.setBrush(fill_);
        // A pen 1 wide is centred on its path, so the rectangle is drawn in by half a pixel. On a
        // box 100 wide the path runs from 0.5 to 99.5 and the stroke covers exactly the outermost
        // pixels; without the inset half of it would fall outside the widget and be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QColor fill_;
    QColor border_;
};

// Installs its row on the box it is given and returns that same box, so the call can sit directly
// inside addWidget. The box must not have a layout yet, since Qt does not replace an existing one.
QWidget* labelAndFigure(QWidget* box, const QString& label, const QString& figure, const TextStyle& figureStyle,
                        const QString& name)
{
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    row->addWidget(new AppLabel(label, AppTheme::sans({.size = 14, .weight = 600})), 1);
    auto* value = new AppLabel(figure, figureStyle);
    // The name goes on the figure rather than on the box, so a lookup by object name finds the
    // label that holds the number.
    value->setObjectName(name);
    row->addWidget(value);
    return box;
}

QWidget* titleRow(const QString& title)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 11, 14, 11);
    layout->addWidget(new AppLabel(title, AppTheme::sans({.size = 14, .weight = 700})));
    return row;
}

// Shows the totals in the order given and puts `sign` in front of each as it stands, so they must
// be magnitudes: an outflow of 500 arrives as 500 and reads "−500".
QWidget* group(const QString& title, const QList<CategoryTotal>& totals, QColor color, const QString& sign, const QString& name)
{
    auto* card = new ListCard;
    card->setObjectName(name);
    card->addRow(titleRow(title));
    // Without entries the card keeps its title and gets one faint line under it, so the section
    // stays visible.
    if (totals.isEmpty()) {
        auto* empty = new QWidget;
        auto* layout = new QHBoxLayout(empty);
        layout->setContentsMargins(14, 11, 14, 11);
        layout->addWidget(new AppLabel(QStringLiteral("Пусто"), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::faint)})));
        card->addRow(empty);
        return card;
    }
    for (const CategoryTotal& entry : totals) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("flowLine"));
        // Every line shares one object name; the category as accessible name is what tells them
        // apart.
        line->setAccessibleName(entry.category);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->setSpacing(10);
        auto* emoji = new AppLabel(emojiFor(entry.category));
        emoji->setFont(AppTheme::emojiFont(15));
        layout->addWidget(emoji);
        // The stretch gives the name all the spare width, which keeps the figures lined up at the
        // right edge.
        layout->addWidget(new ElidedLabel(entry.category, AppTheme::sans({.size = 14})), 1);
        auto* figure = new AppLabel(sign + groupNum(entry.total), AppTheme::sans({.size = 14, .weight = 700, .color = color}));
        figure->setObjectName(QStringLiteral("flowValue"));
        layout->addWidget(figure);
        card->addRow(line);
    }
    return card;
}

}  // namespace

void buildCashFlowTab(AppState& app, QVBoxLayout* column)
{
    // Computed once, so the summary cards, the net figure and both groups come from the same pass
    // over the state. The balance is taken from the accounts, not from the transactions, and need
    // not equal the net flow.
    const CashFlow flow = cashFlow(app.transactions, app.accounts);
    const QColor green = AppTheme::color(AppTheme::success);
    const QColor red = AppTheme::color(AppTheme::danger);
    // The two cards treat zero differently: the plus is fixed, giving "+0", while outflowTotal
    // drops its minus and gives "0".
    column->addWidget(equalRow({summaryCard(QStringLiteral("Поступления"), QStringLiteral("+") + groupNum(flow.inflowTotal), green,
                                            QStringLiteral("inflowTotal")),
                                summaryCard(QStringLiteral("Выбытия"), outflowTotal(flow.outflowTotal), red,
                                            QStringLiteral("outflowTotal"))}));
    // The tone comes with the text, so sign and colour cannot disagree: -200 gives "−200" in the
    // danger colour, and 0 gives "+0" in the success colour.
    const ToneText net = signedNet(flow.net());
    column->addWidget(labelAndFigure(new TintedBox(AppTheme::color(AppTheme::accentTint), AppTheme::color(AppTheme::accentTint)),
                                     QStringLiteral("Чистый поток"), net.text,
                                     AppTheme::sans({.size = 20, .weight = 700, .color = AppTheme::color(toneColor(net.tone))}), QStringLiteral("netFlow")));
    column->addWidget(group(QStringLiteral("Поступления по категориям"), flow.inflows, green, QStringLiteral("+"),
                            QStringLiteral("inflowGroup")));
    column->addWidget(group(QStringLiteral("Выбытия по категориям"), flow.outflows, red, QStringLiteral("\u2212"),
                            QStringLiteral("outflowGroup")));
    // Here fill and border differ, so this box shows an outline, unlike the net-flow box above.
    column->addWidget(labelAndFigure(new TintedBox(AppTheme::color(AppTheme::white), AppTheme::color(AppTheme::line)),
                                     QStringLiteral("Остаток на счетах"), sum(flow.balance), AppTheme::sans({.size = 16, .weight = 700}),
                                     QStringLiteral("accountsBalance")));
}

void buildSalaryTab(AppState& app, QVBoxLayout* column)
{
    auto* notice = new TintedBox(AppTheme::color(AppTheme::warningBg), AppTheme::color(AppTheme::warningBg));
    auto* noticeLayout = new QHBoxLayout(notice);
    noticeLayout->setContentsMargins(16, 12, 16, 12);
    auto* text = new AppLabel(QStringLiteral("Ставки и учёт смен ещё не настроены — итоговая зарплата появится после их "
                                             "указания. Ниже — штат по должностям."),
                              AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::warning)}));
    // Without wrapping, the label would ask for the width of the whole sentence on one line.
    text->setWordWrap(true);
    noticeLayout->addWidget(text);
    column->addWidget(notice);

    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("staffCard"));
    const TextStyle caption = AppTheme::sans({.size = 11, .weight = 700, .color = AppTheme::color(AppTheme::faint)});
    auto* head = new QWidget;
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(14, 10, 14, 10);
    // The heading uses the same side margins and the same stretch on its first cell as the role
    // lines below, which keeps both columns aligned.
    headLayout->addWidget(new AppLabel(QStringLiteral("ДОЛЖНОСТЬ"), caption), 1);
    headLayout->addWidget(new AppLabel(QStringLiteral("СОТРУДНИКОВ"), caption));
    card->addRow(head);
    // The returned list lives until the loop ends, so the references into it stay valid. With no
    // employees the card shows only its heading.
    for (const RoleCount& role : staffByRole(app.employees)) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("roleLine"));
        line->setAccessibleName(role.role);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->addWidget(new ElidedLabel(role.role, AppTheme::sans({.size = 14})), 1);
        auto* count = new AppLabel(QString::number(role.count), AppTheme::sans({.size = 14, .weight = 700}));
        count->setObjectName(QStringLiteral("roleCount"));
        layout->addWidget(count);
        card->addRow(line);
    }
    column->addWidget(card);
}

}  // namespace finance
