/*
 * Builds the bonus card and the discount card from the texts in MarketingState and checks them
 * when a save button is tapped. Input handlers write straight into that state, so it has to
 * outlive the widgets, and a redraw builds the cards again from the same texts and errors. Saving
 * the bonus card passes its numbers to AppState, while the discount card is checked and stays in
 * the screen's state.
 */
#include "app/screens/marketing/loyalty_tab.h"

#include "app/screens/marketing/marketing_inputs.h"
#include "app/screens/shared/number_field_checks.h"
#include "app/state/app_state.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The handler keeps the address of the given text, so it must be a field of the long-lived state
// and never a local or temporary string. Typing stores the raw text; it is parsed when a save
// button is tapped.
QLineEdit* numberInput(QString& text)
{
    QString* target = &text;
    return marketingInput(text, [target](const QString& typed) { *target = typed; },
                          {.align = Qt::AlignRight, .numeric = true});
}

// Shared by both cards; name is the prefix of the object names, so "bonusRule" gives
// "bonusRuleAmount", "bonusRuleGroup" and "bonusRuleAdd". The handlers keep the address of rules,
// which must therefore outlive the widgets.
void addRules(QVBoxLayout* column, QList<LoyaltyRule>& rules, const QStringList& groupNames, const MarketingContext& context,
              const QString& name)
{
    column->addWidget(formFieldCaption(QStringLiteral("Переход между группами")));
    for (int i = 0; i < rules.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new AppLabel(QStringLiteral("от"), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
        // The handlers hold the list and an index, not a reference to the rule, because append()
        // may move the elements. The range check before each write covers a list that has become
        // shorter since the row was built.
        QList<LoyaltyRule>* list = &rules;
        auto* amount = marketingInput(rules[i].amount, [list, i](const QString& text) {
            if (i < list->size())
                (*list)[i].amount = text;
        }, {.align = Qt::AlignRight, .height = 38});
        amount->setObjectName(name + QStringLiteral("Amount"));
        row->addWidget(amount, 1);
        row->addWidget(new AppLabel(QStringLiteral("→"), AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)})));
        // Copied out because the dropdown's handler runs after this function has returned, when
        // the context reference may no longer be valid.
        auto redraw = context.redraw;
        // Unlike typing an amount, picking a group redraws at once, and the rebuilt row takes its
        // selection from the rule just written.
        auto* group = new Dropdown(groupNames, rules[i].groupName, [list, i, redraw](const QString& picked) {
            if (i < list->size())
                (*list)[i].groupName = picked;
            redraw();
        }, 38);
        group->setObjectName(name + QStringLiteral("Group"));
        group->setFixedWidth(124);
        row->addWidget(group);
        column->addLayout(row);
        // The error was left in the rule by the last checkRuleAmounts(), and the message goes
        // under its own row, so several wrong rules can be told apart.
        if (!rules[i].amountError.isEmpty()) {
            setInputError(amount, true);
            auto* error = new AppLabel(rules[i].amountError, AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::danger)}));
            error->setObjectName(QStringLiteral("fieldError"));
            error->setWordWrap(true);
            column->addWidget(error);
        }
    }
    QList<LoyaltyRule>* list = &rules;
    auto redraw = context.redraw;
    // A new rule starts with a blank amount, which passes the check, and with the first group, or
    // with no name when there are no groups. It exists just in the list until the redraw gives it
    // a row.
    auto* add = new TextButton(QStringLiteral("＋ Добавить"), [list, groupNames, redraw] {
        list->append({QString(), groupNames.isEmpty() ? QString() : groupNames.first()});
        redraw();
    });
    add->setObjectName(name + QStringLiteral("Add"));
    column->addWidget(add, 0, Qt::AlignLeft);
}

// The thresholds are amounts of sum; a rule may stay blank. Marks each rule; true when all are fine.
bool checkRuleAmounts(QList<LoyaltyRule>& rules)
{
    bool ok = true;
    for (LoyaltyRule& rule : rules) {
        // Written for each rule on every check, so a corrected amount loses its old message.
        rule.amountError = checkAmountField(rule.amount, BlankField::Allowed).error;
        // There is no early exit: with a wrong first and third rule, both are marked in one pass
        // and the result stays false.
        ok = ok && rule.amountError.isEmpty();
    }
    return ok;
}

}  // namespace

void buildLoyaltyTab(QVBoxLayout* column, const MarketingContext& context)
{
    MarketingState& state = context.state;
    // Rules refer to groups by name, so the dropdowns need just the names, in the order of
    // clientGroups.
    QStringList groupNames;
    for (const ClientGroup& group : context.app.clientGroups)
        groupNames.append(group.name);

    // titledCard() points this at the card's inner column, so it has to be called before anything
    // is added through it. The discount card below works the same way.
    QVBoxLayout* bonus = nullptr;
    AppCard* bonusCard = titledCard(QStringLiteral("💎 Бонусная система"), bonus);
    bonusCard->setObjectName(QStringLiteral("bonusCard"));
    auto* note = new AppLabel(QStringLiteral("Применяется на Кассе: клиент получает % от покупки бонусами и может оплачивать ими до макс. %."),
                              AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}));
    note->setWordWrap(true);
    bonus->addWidget(note);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    auto* earn = numberInput(state.earnText);
    earn->setObjectName(QStringLiteral("earnPct"));
    pair->addWidget(captionedInput(QStringLiteral("Бонус за покупку, %"), earn, state.earnError), 1, Qt::AlignTop);
    auto* maxPay = numberInput(state.maxPayText);
    maxPay->setObjectName(QStringLiteral("maxPayPct"));
    pair->addWidget(captionedInput(QStringLiteral("Макс. % оплаты бонусами"), maxPay, state.maxPayError), 1, Qt::AlignTop);
    bonus->addLayout(pair);
    auto* welcome = numberInput(state.welcomeText);
    welcome->setObjectName(QStringLiteral("welcome"));
    bonus->addWidget(captionedInput(QStringLiteral("Приветственный бонус, сум"), welcome, state.welcomeError));
    addRules(bonus, state.bonusRules, groupNames, context, QStringLiteral("bonusRule"));
    // The save handlers outlive this call and need their own copy of the context; its state is
    // still the same shared object the inputs write to.
    MarketingContext ctx = context;
    auto* saveBonus = new PrimaryButton(QStringLiteral("Сохранить"), [ctx] {
        MarketingState& s = ctx.state;
        // Reads the texts at the moment of the tap, so it sees the latest typing even though no
        // redraw has happened since.
        const LoyaltyInput input = readLoyaltyFields(s.earnText, s.maxPayText, s.welcomeText);
        s.earnError = input.earnPct.error;
        s.maxPayError = input.maxPayPct.error;
        s.welcomeError = input.welcome.error;
        // Stored in a variable before the condition. Called inside it, the check would be skipped
        // when one of the fields above is wrong, and the rules would keep outdated marks.
        const bool rulesOk = checkRuleAmounts(s.bonusRules);
        // One wrong field or rule holds back the whole card, so the settings are not stored in
        // part. The redraw brings the new messages onto the screen.
        if (!input.ok() || !rulesOk) {
            ctx.redraw();
            return;
        }
        ctx.app.setLoyalty(input.earnPct.value, input.maxPayPct.value, input.welcome.value);
        showToast(ctx.screen, QStringLiteral("Бонусная система сохранена — применяется на Кассе"));
        // Also needed after success: the errors were reset in the state, but marks from an earlier
        // attempt stay visible until the card is rebuilt.
        ctx.redraw();
    });
    saveBonus->setObjectName(QStringLiteral("saveBonus"));
    saveBonus->setFullWidth(true);
    bonus->addWidget(saveBonus);
    column->addWidget(bonusCard);
    column->addSpacing(10);

    QVBoxLayout* discount = nullptr;
    AppCard* discountCard = titledCard(QStringLiteral("🏷️ Скидочная система"), discount);
    discountCard->setObjectName(QStringLiteral("discountCard"));
    auto* defaultPct = numberInput(state.defaultDiscountText);
    defaultPct->setObjectName(QStringLiteral("defaultDiscount"));
    discount->addWidget(captionedInput(QStringLiteral("Скидка по умолчанию, %"), defaultPct, state.defaultDiscountError));
    addRules(discount, state.discountRules, groupNames, context, QStringLiteral("discountRule"));
    auto* saveDiscount = new PrimaryButton(QStringLiteral("Сохранить"), [ctx] {
        MarketingState& s = ctx.state;
        // A blank default discount is accepted, so clearing the field is not an error.
        s.defaultDiscountError = checkPercentField(s.defaultDiscountText, BlankField::Allowed).error;
        const bool rulesOk = checkRuleAmounts(s.discountRules);
        // Comes before the test because both outcomes need it: a failed check to show its marks, a
        // passed one to remove the old ones.
        ctx.redraw();
        if (!s.defaultDiscountError.isEmpty() || !rulesOk)
            return;
        // Nothing of this card is stored or applied: the toast must not claim a save.
        showToast(ctx.screen, QStringLiteral("Скидочная система пока не сохраняется: значения действуют до закрытия экрана"),
                  ToastStyle::neutral());
    });
    saveDiscount->setObjectName(QStringLiteral("saveDiscount"));
    saveDiscount->setFullWidth(true);
    discount->addWidget(saveDiscount);
    column->addWidget(discountCard);
}
