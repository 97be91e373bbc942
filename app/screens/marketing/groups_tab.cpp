/*
 * Lists the client groups as tappable rows and runs the sheet that creates or edits one. A tap on
 * a row passes a copy of its group to openGroupSheet(), which keeps the entered values in a shared
 * GroupSheetState while the sheet's widgets are rebuilt from it on each redraw. Saving checks the
 * name and percent, writes through AppState, closes the sheet and then asks the screen to redraw.
 */
#include "app/screens/marketing/groups_tab.h"

#include "app/screens/marketing/marketing_inputs.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/list_card.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {

// The tap handler copies the context and the group, because the row lives on after
// buildGroupsTab() returns and the list it was built from may change. The sheet therefore opens
// with the values the row shows.
QWidget* groupRow(const MarketingContext& context, const ClientGroup& group, QWidget* parent)
{
    auto* row = new AppCard(nullptr, QMargins(16, 12, 16, 12), parent);
    row->setObjectName(QStringLiteral("groupRow"));
    row->setAccessibleName(group.name);
    row->setBorderColor(Qt::transparent);
    auto* body = new QWidget;
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new AppLabel(group.name, AppTheme::sans({.size = 14.5, .weight = 700}), body));
    auto* kind = new AppLabel(groupKindLabel(group.type), AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}),
                              body);
    kind->setObjectName(QStringLiteral("groupKind"));
    texts->addWidget(kind);
    layout->addLayout(texts, 1);
    auto* percent = new AppLabel(QString::number(group.percent) + QStringLiteral("%"), AppTheme::sans({.size = 15, .weight = 700}),
                                 body);
    percent->setObjectName(QStringLiteral("groupPercent"));
    layout->addWidget(percent);
    layout->addSpacing(8);
    layout->addWidget(new AppLabel(QStringLiteral("›"), AppTheme::sans({.size = 18, .color = AppTheme::color(AppTheme::faint)}), body));
    row->setChild(body);
    row->setOnTap([context, group] { openGroupSheet(context, group); });
    return row;
}

// The sheet's own values, from its opening to its closing.
struct GroupSheetState {
    // Empty for a new group. When set, it holds the whole record as it was at opening, and its
    // presence decides between update and add on saving.
    std::optional<ClientGroup> group;
    QString name;
    // Kept as text, not as a number, so a half-typed or wrong entry survives a redraw and can be
    // corrected.
    QString percent = QStringLiteral("5");
    // This is the stored lowercase form; the chips show a capitalised one, and the two are mapped
    // in both directions while the sheet is built and used.
    QString type = QStringLiteral("скидочная");
    bool nameError = false;
    // The message itself, where an empty string means no error; the name needs just a flag, as its
    // field is marked without a text.
    QString percentError;
};

}  // namespace

void buildGroupsTab(QVBoxLayout* column, const MarketingContext& context)
{
    auto* box = new ListCard;
    box->setObjectName(QStringLiteral("groupsBox"));
    for (const ClientGroup& group : context.app.clientGroups)
        box->addRow(groupRow(context, group, box));
    column->addWidget(box);
    column->addSpacing(10);
    auto* note = new AppLabel(QStringLiteral("Скидочная группа даёт скидку от чека, бонусная — копит баллы"),
                              AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    column->addWidget(note);
}

void openGroupSheet(const MarketingContext& context, std::optional<ClientGroup> group)
{
    // Shared between the build function and the field handlers, so the values live as long as any
    // of them and do not depend on widgets that a redraw replaces.
    auto sheet = std::make_shared<GroupSheetState>();
    sheet->group = group;
    if (group) {
        sheet->name = group->name;
        sheet->percent = QString::number(group->percent);
        sheet->type = group->type;
    }
    // The content is made after its build function, which reaches it through this slot.
    auto slot = std::make_shared<QPointer<RedrawingContent>>();
    MarketingContext ctx = context;
    // Runs anew for each redraw, so whatever must survive one belongs in sheet and not in a local
    // variable here.
    RedrawingContent::Build build = [ctx, sheet, slot](QVBoxLayout* column) {
        column->setSpacing(12);
        // Typing updates the state without asking for a redraw, so the field is not rebuilt under
        // the cursor. An error mark therefore stays until the next redraw.
        auto* name = marketingInput(sheet->name, [sheet](const QString& text) { sheet->name = text; },
                                    {.hint = QStringLiteral("Например: Гости кухни"), .height = 44});
        name->setObjectName(QStringLiteral("groupName"));
        setInputError(name, sheet->nameError);
        column->addWidget(captionedInput(QStringLiteral("Название"), name));

        // Decides both the selected chip and the caption of the percent field, so the two cannot
        // disagree.
        const bool bonus = groupTypeIsBonus(sheet->type);
        auto* kinds = new ChipGroup({.labels = {QStringLiteral("Скидочная"), QStringLiteral("Бонусная")},
                                     .selected = bonus ? QStringLiteral("Бонусная") : QStringLiteral("Скидочная"),
                                     .onPick = [sheet, slot](const QString& picked) {
                                         // Turns the chip's label back into the stored type: a tap
                                         // on "Бонусная" stores "бонусная", any other label the
                                         // discount type.
                                         sheet->type = picked == QStringLiteral("Бонусная") ? QStringLiteral("бонусная")
                                                                                            : QStringLiteral("скидочная");
                                         // The redraw is needed because the percent caption
                                         // depends on the type. The pointer is null once the
                                         // content has been destroyed.
                                         if (*slot)
                                             (*slot)->requestRedraw();
                                     }},
                                    ChipLook{.height = 44, .horizontalPadding = 24, .fontSize = 13.5, .spacing = 10});
        kinds->setObjectName(QStringLiteral("groupKinds"));
        column->addWidget(kinds);

        auto* percent = marketingInput(sheet->percent, [sheet](const QString& text) { sheet->percent = text; },
                                       {.align = Qt::AlignRight, .numeric = true, .height = 44});
        percent->setObjectName(QStringLiteral("groupPercentField"));
        column->addWidget(captionedInput(bonus ? QStringLiteral("Процент бонусов от чека") : QStringLiteral("Скидка от суммы чека, %"),
                                         percent, sheet->percentError));

        auto* save = new PrimaryButton(QStringLiteral("Сохранить"));
        save->setFullWidth(true);
        save->setOnTap([ctx, sheet, slot] {
            // Without its content the sheet is gone, and a late tap must neither save nor close
            // anything.
            RedrawingContent* content = *slot;
            if (!content)
                return;
            // Spaces around the name are dropped before the check, so "  VIP " is saved as "VIP"
            // and a name of spaces counts as empty.
            const QString name = sheet->name.trimmed();
            sheet->nameError = name.isEmpty();
            // A cleared field is 0; anything else must be a percent a check can bear.
            const FieldNumber checked = checkPercentField(sheet->percent, BlankField::Allowed);
            // A failed check may also end up as 0 here, but the return below keeps that value from
            // being saved.
            const qint64 percent = checked.value.value_or(0);
            sheet->percentError = checked.error;
            // Both fields have been checked by now, so one redraw shows both errors, and it also
            // clears the mark of a field that has been corrected.
            if (sheet->nameError || !sheet->percentError.isEmpty()) {
                content->requestRedraw();
                return;
            }
            if (sheet->group) {
                // Starts from the opened record so that the id stays the same; updateClientGroup()
                // needs it to find the group.
                ClientGroup edited = *sheet->group;
                edited.name = name;
                edited.type = sheet->type;
                edited.percent = percent;
                // False means the group no longer exists. The sheet closes with a message instead
                // of adding the group again.
                if (!ctx.app.updateClientGroup(edited)) {
                    ModalRoute::closeFrom(content);
                    showToast(ctx.screen, QStringLiteral("Группа удалена на другой кассе — изменения не сохранены"),
                              ToastStyle::danger());
                    return;
                }
            } else {
                // The id is requested at saving, not at opening, so a cancelled sheet asks for
                // none.
                ctx.app.addClientGroup({ctx.app.newClientGroupId(), name, sheet->type, percent});
            }
            ModalRoute::closeFrom(content);
            showToast(ctx.screen, QStringLiteral("Группа сохранена"));
            // groupRow() puts the values into labels once, so the rows must be rebuilt to show the
            // new name and percent.
            ctx.redraw();
        });
        column->addSpacing(4);
        column->addWidget(save);
    };
    // The build function does not read the slot while building, only its chip and button handlers
    // do, so it is early enough to fill the slot after construction.
    auto* content = new RedrawingContent(build);
    content->setObjectName(QStringLiteral("groupSheet"));
    *slot = content;
    showAppSheet(context.screen, group ? QStringLiteral("Группа") : QStringLiteral("Новая группа"), content);
}
