/*
 * Draws the promotion list and the promotion editor into a column given by the caller, and writes
 * a finished promotion to the app state. Both views turn on one optional draft,
 * context.state.editingPromo: openPromotion fills it, the editor's handlers write into it, and
 * leaving or saving clears it. Each of these steps ends by calling context.redraw(), so a view is
 * rebuilt from the state and not patched in place. The promotion list itself changes only in
 * savePromotion, after the save button has checked the draft.
 */
#include "app/screens/marketing/promotions_tab.h"

#include "app/screens/marketing/marketing_inputs.h"
#include "app/state/app_state.h"
#include "app/widgets/chips.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/hairline.h"
#include "app/widgets/list_card.h"
#include "app/widgets/pill_toggle.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The tap handler outlives this call, so it holds its own copy of the context. It remembers the
// promotion by position, not by id; openPromotion checks that position against the list again when
// the tap comes.
QWidget* promotionCard(const MarketingContext& context, const QVariantMap& promotion, int position)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    const QString name = promotion.value(QStringLiteral("name")).toString();
    // The stretch of 1 gives the name all the free width, which pushes the badge to the right
    // edge.
    top->addWidget(new AppLabel(name, AppTheme::sans({.size = 14.5, .weight = 700})), 1);
    const bool active = promotion.value(QStringLiteral("active")).toBool();
    // A record without an "active" key reads as false, so it is shown as switched off.
    auto* badge = active ? StatusBadge::success(QStringLiteral("Активна"))
                         : new StatusBadge(QStringLiteral("Выключена"), AppTheme::color(AppTheme::muted), AppTheme::color(AppTheme::tile));
    badge->setObjectName(QStringLiteral("promoState"));
    top->addWidget(badge);
    column->addLayout(top);
    // Start, end and condition join into one line: "01.05", "31.05" and "Пн" give "01.05 – 31.05 ·
    // Пн". A missing key reads as an empty string, and the separators stay.
    auto* details = new AppLabel(promotion.value(QStringLiteral("dateStart")).toString() + QStringLiteral(" – ")
                                     + promotion.value(QStringLiteral("dateEnd")).toString() + QStringLiteral(" · ")
                                     + promotion.value(QStringLiteral("condition")).toString(),
                                 AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}));
    details->setObjectName(QStringLiteral("promoDetails"));
    details->setWordWrap(true);
    column->addWidget(details);
    auto* card = new AppCard(body, QMargins(16, 14, 16, 14));
    card->setObjectName(QStringLiteral("promoCard"));
    card->setAccessibleName(name);
    card->setOnTap([context, position] { openPromotion(context, position); });
    return card;
}

// A caption over a field that writes into the draft.
QWidget* draftField(const QString& caption, QString& value, const QString& name)
{
    QString* target = &value;
    auto* input = marketingInput(value, [target](const QString& text) { *target = text; });
    input->setObjectName(name);
    return captionedInput(caption, input);
}

// Both widgets get the same stretch, so each takes half of the row whatever its content. The row
// comes back without a parent: the caller has to add it to a layout, which then takes over the row
// and its widgets.
QHBoxLayout* sideBySide(QWidget* left, QWidget* right)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

QWidget* indented(QWidget* widget)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(32, 0, 0, 0);
    layout->addWidget(widget);
    return box;
}

// A field under a choice, indented, with its error under it when it has one.
QWidget* indentedField(QLineEdit* input, const QString& error)
{
    return indented(captionedInput(QString(), input, error));
}

// The visible label is a separate widget, so its text is also set as the toggle's accessible name;
// otherwise the toggle would carry no name of its own.
QWidget* switchRow(const QString& label, bool on, std::function<void(bool)> onToggle)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(new AppLabel(label, AppTheme::sans({.size = 14, .weight = 500})), 1);
    auto* toggle = new PillToggle(on, std::move(onToggle));
    toggle->setAccessibleName(label);
    layout->addWidget(toggle);
    return row;
}

// Needs a draft in the state, since it is dereferenced at once; the save button checks for it
// before calling. A draft with an id updates the promotion it came from, one without an id is
// added as new.
void savePromotion(const MarketingContext& context)
{
    PromoDraft& draft = *context.state.editingPromo;
    // The record is built before anything is cleared. `draft` is a reference into the optional and
    // must not be used after the reset() calls below.
    const QVariantMap record = promoRecord(draft);
    if (draft.id) {
        // Held by id: the list may have changed since the editor opened.
        const int index = promotionIndexById(context.app.promotions, *draft.id);
        // No promotion has this id any more, so there is nothing to update. The draft is dropped
        // and not added as new, which would bring a deleted promotion back.
        if (index < 0) {
            showToast(context.screen, QStringLiteral("Акция удалена на другой кассе — изменения не сохранены"),
                      ToastStyle::danger());
            context.state.editingPromo.reset();
            context.redraw();
            return;
        }
        context.app.updatePromotionAt(index, record);
    } else {
        context.app.addPromotion(record);
    }
    // The draft goes before the redraw, so that the redraw finds no promotion being edited.
    context.state.editingPromo.reset();
    context.redraw();
    // The toast hangs on the screen and not on a widget of the editor, because the redraw has just
    // been asked to replace the editor.
    showToast(context.screen, QStringLiteral("Акция сохранена"));
}

}  // namespace

// With no promotions the column gets one card with a hint, and the function stops there. Otherwise
// it gets one card per promotion in list order, each knowing its index for openPromotion.
void buildPromotionsTab(QVBoxLayout* column, const MarketingContext& context)
{
    if (context.app.promotions.isEmpty()) {
        auto* box = new ListCard;
        box->addRow(listCardEmpty(QStringLiteral("🎉"), QStringLiteral("Акций пока нет"),
                                  QStringLiteral("Создайте первую акцию по кнопке ＋ сверху")));
        column->addWidget(box);
        return;
    }
    for (int i = 0; i < context.app.promotions.size(); ++i) {
        // The gap goes in front of every card but the first, so three cards have two gaps and
        // there is no space above the list.
        if (i > 0)
            column->addSpacing(8);
        column->addWidget(promotionCard(context, context.app.promotions.at(i), i));
    }
}

// An absent position starts a new promotion, while position 0 opens the first one, so the optional
// itself is tested and not its value. With three promotions 0 to 2 are accepted; 3 or -1 changes
// nothing and does not redraw.
void openPromotion(const MarketingContext& context, std::optional<int> position)
{
    if (!position) {
        context.state.editingPromo = PromoDraft{};
    } else if (*position >= 0 && *position < context.app.promotions.size()) {
        // The editor works on a draft made from the record, so leaving it without saving keeps the
        // list as it was.
        context.state.editingPromo = promoDraftFrom(context.app.promotions.at(*position));
    } else {
        return;  // the list changed under the tap; the next drawing shows it as it is
    }
    context.redraw();
}

// A draft must be set before this is called. The form is built from the draft's present values;
// choices, weekdays and switches store their change and redraw, while typing only stores the text,
// apart from the keystroke that clears the name error.
void buildPromotionEditor(QVBoxLayout* column, const MarketingContext& context)
{
    PromoDraft& draft = *context.state.editingPromo;
    // The handlers below run after this function has returned. They therefore keep a copy of the
    // redraw callback and a pointer to the state itself, not the `context` parameter.
    auto redraw = context.redraw;
    MarketingState* state = &context.state;
    // Changes of the fields the summary is made of.
    auto conditionChange = [state](QString PromoDraft::*field) {
        return [state, field](const QString& text) {
            if (!state->editingPromo)
                return;
            (*state->editingPromo).*field = text;
            state->editingPromo->conditionEdited = true;
        };
    };

    auto* header = new QHBoxLayout;
    // Going back throws the draft away with everything typed into it; nothing is written to the
    // list.
    auto* back = new TextButton(QStringLiteral("‹"), [state, redraw] {
        state->editingPromo.reset();
        redraw();
    }, AppTheme::color(AppTheme::accentText));
    back->setObjectName(QStringLiteral("promoBack"));
    header->addWidget(back);
    header->addWidget(new AppLabel(draft.id ? QStringLiteral("Акция") : QStringLiteral("Новая акция"),
                                   AppTheme::serif(600, 20)), 1);
    column->addLayout(header);

    // titledCard sets `main` to the card's inner column, so the pointer can be used only after
    // this call. The two cards below work the same way.
    QVBoxLayout* main = nullptr;
    column->addWidget(titledCard(QString(), main));
    // Remembers whether this build of the form shows the name error. After a failed save the first
    // keystroke clears `err` and redraws to take the mark away; later keystrokes find `err` false
    // and only store the text.
    const bool errorShown = draft.err;
    auto* name = marketingInput(draft.name, [state, redraw, errorShown](const QString& text) {
        if (!state->editingPromo)
            return;
        state->editingPromo->name = text;
        if (state->editingPromo->err) {
            state->editingPromo->err = false;
            if (errorShown)
                redraw();
        }
    }, {.hint = QStringLiteral("Например: Счастливые часы")});
    name->setObjectName(QStringLiteral("promoName"));
    setInputError(name, draft.err);
    main->addWidget(captionedInput(QStringLiteral("Название *"), name));
    main->addLayout(sideBySide(draftField(QStringLiteral("С даты"), draft.from, QStringLiteral("promoFrom")),
                               draftField(QStringLiteral("По дату"), draft.to, QStringLiteral("promoTo"))));
    main->addWidget(formFieldCaption(QStringLiteral("Дни недели")));
    // A tap changes the draft's set of days and then redraws. The day counts as part of the
    // condition, so conditionEdited is set as well.
    auto* days = new ChipRow({.labels = kWeekdays, .onPick = [state, redraw](const QString& day) {
                                  if (!state->editingPromo)
                                      return;
                                  toggleWeekday(state->editingPromo->days, day);
                                  state->editingPromo->conditionEdited = true;
                                  redraw();
                              }},
                             ChipLook{.height = 36, .horizontalPadding = 12, .fontSize = 13});
    days->setObjectName(QStringLiteral("promoDays"));
    // The selection is taken from the draft on every build. Chips are looked up by label, so the
    // strings in draft.days have to be the same ones as in kWeekdays.
    for (const QString& day : kWeekdays)
        days->chip(day)->setSelected(draft.days.contains(day));
    main->addWidget(days);
    auto* tFrom = marketingInput(draft.tFrom, conditionChange(&PromoDraft::tFrom));
    tFrom->setObjectName(QStringLiteral("promoTimeFrom"));
    auto* tTo = marketingInput(draft.tTo, conditionChange(&PromoDraft::tTo));
    tTo->setObjectName(QStringLiteral("promoTimeTo"));
    main->addLayout(sideBySide(captionedInput(QStringLiteral("С"), tFrom), captionedInput(QStringLiteral("До"), tTo)));

    QVBoxLayout* condition = nullptr;
    column->addWidget(titledCard(QStringLiteral("Условие"), condition));
    // Makes the handler of one radio row: it stores `value` in `field` and redraws, so that the
    // field belonging to the choice appears. The last argument is true for the condition rows and
    // false for the result rows. Choosing "sum" for `cond` thus sets conditionEdited, and choosing
    // "gift" for `res` leaves it alone.
    const auto choose = [state, redraw](QString PromoDraft::*field, const QString& value, bool condition) {
        return [state, redraw, field, value, condition] {
            if (!state->editingPromo)
                return;
            (*state->editingPromo).*field = value;
            if (condition)
                state->editingPromo->conditionEdited = true;
            redraw();
        };
    };
    condition->addWidget(radioRow(draft.cond == QStringLiteral("items"), QStringLiteral("При покупке товаров"),
                                  choose(&PromoDraft::cond, QStringLiteral("items"), true)));
    // Only the chosen condition shows its field. Switching to the other one does not clear the
    // text, so going from "items" to "sum" and back brings the typed goods up again.
    if (draft.cond == QStringLiteral("items")) {
        auto* items = marketingInput(draft.condItems, conditionChange(&PromoDraft::condItems),
                                     {.hint = QStringLiteral("Товары через запятую")});
        items->setObjectName(QStringLiteral("promoItems"));
        condition->addWidget(indented(items));
    }
    condition->addWidget(radioRow(draft.cond == QStringLiteral("sum"), QStringLiteral("При сумме чека от"),
                                  choose(&PromoDraft::cond, QStringLiteral("sum"), true)));
    if (draft.cond == QStringLiteral("sum")) {
        auto* amount = marketingInput(draft.condSum, conditionChange(&PromoDraft::condSum),
                                      {.hint = QStringLiteral("Сумма, сум"), .align = Qt::AlignRight, .numeric = true});
        amount->setObjectName(QStringLiteral("promoSum"));
        // The error text is read from the draft while the form is built, so a new one appears only
        // with the next redraw.
        condition->addWidget(indentedField(amount, draft.condSumError));
    }

    QVBoxLayout* result = nullptr;
    column->addWidget(titledCard(QStringLiteral("Результат"), result));
    result->addWidget(radioRow(draft.res == QStringLiteral("disc"), QStringLiteral("Скидка %"),
                               choose(&PromoDraft::res, QStringLiteral("disc"), false)));
    if (draft.res == QStringLiteral("disc")) {
        QString* pct = &draft.resPct;
        auto* percent = marketingInput(draft.resPct, [pct](const QString& text) { *pct = text; },
                                       {.align = Qt::AlignRight, .numeric = true});
        percent->setObjectName(QStringLiteral("promoPercent"));
        percent->setFixedWidth(110);
        // The block takes the row's width, so its error reads on one line; the field stays narrow.
        result->addWidget(indentedField(percent, draft.resPctError));
    }
    // This result has no value to type, so no field follows it, unlike the other two.
    result->addWidget(radioRow(draft.res == QStringLiteral("bonus"), QStringLiteral("Бонусы ×2"),
                               choose(&PromoDraft::res, QStringLiteral("bonus"), false)));
    result->addWidget(radioRow(draft.res == QStringLiteral("gift"), QStringLiteral("Подарочный товар"),
                               choose(&PromoDraft::res, QStringLiteral("gift"), false)));
    if (draft.res == QStringLiteral("gift")) {
        QString* gift = &draft.resGift;
        result->addWidget(indented(marketingInput(draft.resGift, [gift](const QString& text) { *gift = text; },
                                                  {.hint = QStringLiteral("Например: Чай чёрный")})));
    }
    result->addWidget(hairline());
    // Both switches write to the draft only; the promotion itself takes their values when it is
    // saved.
    result->addWidget(switchRow(QStringLiteral("Начислять бонусы по акции"), draft.bonusOn, [state, redraw](bool on) {
        if (state->editingPromo)
            state->editingPromo->bonusOn = on;
        redraw();
    }));
    result->addWidget(switchRow(QStringLiteral("Акция активна"), draft.active, [state, redraw](bool on) {
        if (state->editingPromo)
            state->editingPromo->active = on;
        redraw();
    }));

    // The save handler needs the whole context for savePromotion, so it keeps a copy that stays
    // valid after this function returns.
    MarketingContext ctx = context;
    auto* save = new PrimaryButton(QStringLiteral("Сохранить"), [ctx] {
        if (!ctx.state.editingPromo)
            return;
        PromoDraft& draft = *ctx.state.editingPromo;
        draft.err = draft.name.trimmed().isEmpty();
        // The numbers are checked even when the name is already known to be empty, so one press
        // can mark all the faulty fields. Calling the check inside the condition after `||` would
        // skip it for a name such as "  ", which trims to nothing.
        const bool numbersOk = checkPromoNumbers(draft);
        if (draft.err || !numbersOk) {
            ctx.redraw();
            return;
        }
        // This clears the draft, so the local reference `draft` is dead afterwards and nothing may
        // follow that uses it.
        savePromotion(ctx);
    });
    save->setObjectName(QStringLiteral("promoSave"));
    save->setFullWidth(true);
    column->addWidget(save);
}
