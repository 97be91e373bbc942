// The accounts tab and the sheet "Новый счёт".
#include "app/screens/finance/finance_bookings.h"
#include "app/screens/finance/finance_figures.h"
#include "app/screens/finance/finance_tabs.h"
#include "app/screens/finance/finance_widgets.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/state/app_state.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace finance {

namespace {

QWidget* emojiTile(const QString& emoji, int size = 38)
{
    // The glyph scales with the tile: the default 38 gives a size of 17.1. The next line swaps in
    // the emoji font at the same size, so the two factors must be changed together.
    auto* tile = new AppLabel(emoji, AppTheme::sans({.size = size * 0.45}));
    tile->setFont(AppTheme::emojiFont(size * 0.45));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(size, size);
    tile->setStyleSheet(QStringLiteral("background: #F0EEE6; border-radius: 10px;"));
    return tile;
}

QWidget* accountCard(const Account& account)
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(emojiTile(accountEmoji(account)));
    // The stretch of 1 gives the name all the width left over by the tile and the balance, so a
    // long name is shortened before the amount is.
    row->addWidget(new ElidedLabel(account.name, AppTheme::sans({.size = 15, .weight = 600})), 1);
    // Only a balance below zero is drawn in the danger colour; zero uses the normal ink.
    const QColor color = AppTheme::color(account.balance < 0 ? AppTheme::danger : AppTheme::ink);
    auto* balance = new AppLabel(sum(account.balance), AppTheme::sans({.size = 15, .weight = 700, .color = color}));
    balance->setObjectName(QStringLiteral("accountBalance"));
    row->addWidget(balance);
    auto* card = new AppCard(body, QMargins(14, 12, 14, 12));
    card->setObjectName(QStringLiteral("accountCard"));
    // Carries the full account name, even where the visible label is cut short.
    card->setAccessibleName(account.name);
    return card;
}

}  // namespace

// Adds the total card, one card per account in list order, and the add button to the given column.
// With no accounts the total is 0 and the button follows directly. It reads app.accounts once, so
// later changes show only when the tab is built again.
void buildAccountsTab(AppState& app, QVBoxLayout* column)
{
    qint64 total = 0;
    // Balances are added with their sign, so 1 500 000 and -200 000 total 1 300 000. The
    // saturating add stops at the limit of qint64, where a plain signed addition would overflow.
    for (const Account& account : app.accounts)
        total = saturatingAdd(total, account.balance);
    auto* totalBody = new QWidget;
    auto* totalColumn = new QVBoxLayout(totalBody);
    totalColumn->setContentsMargins(0, 0, 0, 0);
    totalColumn->setSpacing(4);
    totalColumn->addWidget(new AppLabel(QStringLiteral("Всего на счетах"),
                                        AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)})));
    auto* figure = new QWidget;
    auto* figureRow = new QHBoxLayout(figure);
    figureRow->setContentsMargins(0, 0, 0, 0);
    figureRow->setSpacing(0);
    // The number is formatted without its unit, because the unit is a separate, smaller label.
    // Aligning both on the baseline keeps sizes 26 and 15 on one line of text.
    auto* value = new AppLabel(groupNum(total), AppTheme::sans({.size = 26, .weight = 700}));
    value->setObjectName(QStringLiteral("accountsTotal"));
    figureRow->addWidget(value, 0, Qt::AlignBaseline);
    figureRow->addWidget(new AppLabel(QStringLiteral(" сум"), AppTheme::sans({.size = 15, .color = AppTheme::color(AppTheme::muted)})),
                         0, Qt::AlignBaseline);
    // Takes up the remaining width, so the unit stays right after the number.
    figureRow->addStretch(1);
    totalColumn->addWidget(figure);
    column->addWidget(new AppCard(totalBody, QMargins(16, 14, 16, 14)));

    for (const Account& account : app.accounts)
        column->addWidget(accountCard(account));
    // Created with an empty action and connected afterwards, because the handler needs the button
    // itself as the context for the sheet.
    auto* add = new DashedAction(QStringLiteral("＋ Добавить счёт"), {});
    add->setObjectName(QStringLiteral("addAccount"));
    // With the button as the connection's context, the handler goes away with it. The app is
    // captured by reference and has to outlive the button.
    QObject::connect(add, &QAbstractButton::clicked, add, [&app, add] { openAccountSheet(app, add); });
    column->addWidget(add);
}

void openAccountSheet(AppState& app, QWidget* context)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("accountSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* name = new LabeledField(QString(), LabeledField::Options{});
    name->setObjectName(QStringLiteral("accountName"));
    column->addWidget(captioned(QStringLiteral("Название"), name));
    // The chosen type is shared by the dropdown's callback and the save handler, both of which run
    // after this function has returned, so a local string would be gone. Reading the first type as
    // the default requires accountTypes() not to be empty.
    auto type = std::make_shared<QString>(accountTypes().first());
    column->addWidget(sheetDropdown(QStringLiteral("Тип"), *type, accountTypes(), [type](const QString& t) { *type = t; },
                                    QStringLiteral("accountType")));
    auto* add = new PrimaryButton(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("saveAccount"));
    add->setFullWidth(true);
    // Set after construction because the handler captures the button, which it uses to find the
    // window and the sheet to close.
    add->setOnTap([&app, name, type, add] {
        const BookingOutcome outcome = addAccount(app, name->text(), *type);
        // An ignored attempt changes nothing on screen: the sheet stays open and no toast appears.
        if (outcome.kind == BookingOutcome::Kind::Ignored)
            return;
        // On a refusal the sheet stays open with what was entered, so it can be corrected and sent
        // again.
        if (!outcome.booked()) {
            showToast(add, outcome.message, ToastStyle::danger());
            return;
        }
        // The window is looked up while the button is still in the sheet. The guarded pointer
        // turns null if closing destroys that window, and the toast is then skipped.
        QPointer<QWidget> window = add->window();
        ModalRoute::closeFrom(add);
        if (window)
            showToast(window, outcome.message);
    });
    column->addWidget(add);
    showAppSheet(context, QStringLiteral("Новый счёт"), content);
}

}  // namespace finance
