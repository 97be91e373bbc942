// The forms of a check panel, for both layouts: a line's quantity and comment, the check menu,
// the check's comment, closing without payment and clearing.
#include "app/screens/kassa/check_actions.h"
#include "app/register/check_panel_figures.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/register_view_state.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Builds the form from the line as it stands now, then lets its handlers find the line again by
// id. Quantity steps are written at once, while the comment waits for "Готово", so removing the
// line or closing the form through a step drops whatever was typed.
void CheckActions::openLine(const QString& lineId) const
{
    if (!_controller)
        return;
    // Both this reference and `opened` are for building the form only. The check's lines can
    // change while the form is open, so no handler captures them.
    const CheckDoc& active = _controller->activeCheck();
    const CheckLine* opened = active.line(lineId);
    // The line may have gone between the drawing of its row and the click.
    if (!opened)
        return;
    const bool desktop = _layout == RegisterLayout::Desktop;
    const CheckId checkId = active.id();
    QPointer<KassaController> controller = _controller;
    // The line as it is now, or null when it (or its check) went away, e.g. by another register.
    auto currentLine = [controller, checkId, lineId]() -> CheckLine* {
        CheckDoc* check = controller ? controller->check(checkId) : nullptr;
        return check ? check->line(lineId) : nullptr;
    };
    // removeLine() and setLineComment() are given a line id but no check id, so they are called
    // only while the form's check is the active one. The quantity step needs no such test, as it
    // writes through the line found by check id.
    auto onActiveCheck = [controller, checkId] { return controller && controller->activeCheck().id() == checkId; };

    QWidget* body = formBody(_layout, QStringLiteral("line"));
    auto* column = formColumn(body);
    // Shows the chosen variant, or the product's price when the line has none.
    auto* sub = new AppLabel(opened->modification.value_or(sum(opened->product.price)),
                             AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::muted)}), body);
    column->addWidget(sub);
    column->addWidget(fieldCaption(QStringLiteral("КОЛИЧЕСТВО"), body));
    auto* steps = new QHBoxLayout;
    steps->setSpacing(desktop ? 8 : 6);
    auto* qtyLabel = new AppLabel(qty(opened->qty), AppTheme::sans({.size = desktop ? 20.0 : 18.0, .weight = 700}), body);
    qtyLabel->setObjectName(desktop ? QStringLiteral("dialogQty") : QStringLiteral("sheetQty"));
    qtyLabel->setAlignment(Qt::AlignCenter);
    qtyLabel->setFixedHeight(46);
    if (!desktop)
        qtyLabel->setMinimumWidth(20);
    qtyLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    qtyLabel->setStyleSheet(QStringLiteral("border: 1px solid #D1CEC2; border-radius: 12px; background: #FFFFFF;"));
    // Shared by the four step buttons. They are children of `body`, as is the label, so the plain
    // pointers captured here live as long as the buttons that use them.
    auto step = [body, qtyLabel, controller, lineId, currentLine, onActiveCheck](double delta) {
        // Looked up on each press, never kept between presses. If the line has gone, the form has
        // nothing left to edit and closes.
        CheckLine* line = currentLine();
        if (!line) {
            ModalRoute::closeFrom(body);
            return;
        }
        // A value means the line stays with that quantity; no value means the step has used the
        // line up and it is to be removed, which the code after this block does.
        if (const std::optional<double> next = qtyAfterStep(line->qty, delta)) {
            // The quantity is set directly on the line, past the controller's own methods, so the
            // listeners have to be told by hand or the panel behind would keep the old figures.
            line->qty = *next;
            // The form is not rebuilt on a change, so its label is updated here. The form then
            // stays open for further steps.
            qtyLabel->setText(qty(*next));
            controller->notifyListeners();
            return;
        }
        if (onActiveCheck())
            controller->removeLine(lineId);
        ModalRoute::closeFrom(body);
    };
    // The text is only for show, with a typographic minus and a decimal comma; the number beside
    // it is what gets applied. Halves and wholes are exact in a double, so repeated steps gather
    // no rounding error: four steps of 0.5 add exactly 2.
    const QList<std::pair<QString, double>> before{{QStringLiteral("−1"), -1.0}, {QStringLiteral("−0,5"), -0.5}};
    const QList<std::pair<QString, double>> after{{QStringLiteral("+0,5"), 0.5}, {QStringLiteral("+1"), 1.0}};
    for (const auto& [label, delta] : before)
        steps->addWidget(qtyStepButton(label, [step, delta] { step(delta); }, body), 1);
    steps->addWidget(qtyLabel, 1);
    for (const auto& [label, delta] : after)
        steps->addWidget(qtyStepButton(label, [step, delta] { step(delta); }, body), 1);
    column->addLayout(steps);
    column->addWidget(fieldCaption(QStringLiteral("КОММЕНТАРИЙ К ПОЗИЦИИ"), body));
    auto* comment = new DesktopInput(opened->comment.value_or(QString()), QStringLiteral("Например: без лука, поострее…"), body);
    comment->setObjectName(QStringLiteral("lineComment"));
    column->addWidget(comment);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Removes without asking for confirmation. The form closes in any case, also when the line has
    // already gone.
    HoverBox* remove = textBox(QStringLiteral("Удалить"),
                               AppTheme::sans({.size = 14.5, .weight = 600, .color = AppTheme::color(AppTheme::danger)}),
                               {.fill = AppTheme::color(AppTheme::dangerBg), .hoverFill = AppTheme::color(0xFFF3DAD6)},
                               [body, controller, lineId, currentLine, onActiveCheck] {
                                   if (currentLine() && onActiveCheck())
                                       controller->removeLine(lineId);
                                   ModalRoute::closeFrom(body);
                               }, body);
    remove->setFixedHeight(48);
    buttons->addWidget(remove, 1);
    HoverBox* done = textBox(QStringLiteral("Готово"),
                             AppTheme::sans({.size = 14.5, .weight = 600, .color = AppTheme::color(AppTheme::white)}),
                             {.fill = AppTheme::color(AppTheme::accent), .hoverFill = AppTheme::color(AppTheme::accentText)},
                             [body, comment, controller, lineId, currentLine, onActiveCheck, desktop] {
                                 // The narrow layout takes the comment as typed: blanks stay, only an
                                 // empty text clears it.
                                 if (currentLine() && onActiveCheck())
                                     controller->setLineComment(lineId, desktop ? comment->text().trimmed() : comment->text());
                                 ModalRoute::closeFrom(body);
                             }, body);
    done->setFixedHeight(48);
    buttons->addWidget(done, 2);
    if (!desktop)
        column->addSpacing(4);
    column->addLayout(buttons);
    // The photo goes into the title as text, in front of the product's name.
    showForm(_layout, _panel, opened->product.photo + QStringLiteral(" ") + opened->product.name, body);
}

// Shows three entries, each leading to another form of this class. The menu changes nothing in the
// check itself.
void CheckActions::openMenu() const
{
    if (!_controller)
        return;
    QWidget* body = formBody(_layout, QStringLiteral("checkMenu"));
    body->setObjectName(QStringLiteral("checkMenu"));
    auto* box = new QWidget(body);
    box->setObjectName(QStringLiteral("menuBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#menuBox { border: 1px solid #E3E0D5; border-radius: 14px; }"));
    auto* rows = new QVBoxLayout(box);
    // Leaves the box's 1 px border free, so the rows do not paint over it.
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    // Each entry closes the menu first, then opens its follow-up.
    auto entry = [body, actions = *this](void (CheckActions::*followUp)() const) {
        return [body, actions, followUp] {
            ModalRoute::closeFrom(body);
            if (actions._panel)
                (actions.*followUp)();
        };
    };
    rows->addWidget(menuRow({.icon = QStringLiteral("💬"), .label = QStringLiteral("Комментарий к чеку")},
                            entry(&CheckActions::openComment), box));
    rows->addWidget(menuRow({.icon = QStringLiteral("🚫"), .label = QStringLiteral("Закрыть без оплаты"), .dividerAbove = true},
                            entry(&CheckActions::confirmCloseWithoutPay), box));
    rows->addWidget(menuRow({.icon = QStringLiteral("🧹"),
                             .label = QStringLiteral("Очистить заказ"),
                             .labelColor = AppTheme::color(AppTheme::danger),
                             .dividerAbove = true,
                             .iconBg = AppTheme::color(AppTheme::dangerBg)},
                            entry(&CheckActions::confirmClear), box));
    formColumn(body)->addWidget(box);
    // The number is read when the menu opens. A follow-up reads the active check again for itself,
    // so it works on the check that is active at the moment of the choice.
    showForm(_layout, _panel, QStringLiteral("Чек №%1").arg(_controller->activeCheck().number), body);
}

// Edits the comment of the whole check, starting from its present text. Nothing is written until
// the save button is pressed.
void CheckActions::openComment() const
{
    if (!_controller)
        return;
    QWidget* body = formBody(_layout, QStringLiteral("comment"), 12);
    auto* column = formColumn(body);
    auto* note = new AppLabel(QStringLiteral("Виден кассиру и печатается на кухонном бегунке"),
                              AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), body);
    note->setWordWrap(true);
    column->addWidget(note);
    auto* input = new DesktopInput(_controller->activeCheck().comment.value_or(QString()),
                                   QStringLiteral("Например: подать всё вместе, стол у окна…"), body);
    input->setObjectName(QStringLiteral("checkCommentInput"));
    column->addWidget(input);
    // Into the check the form was opened for, even when another check became active meanwhile.
    const CheckId checkId = _controller->activeCheck().id();
    column->addWidget(formButton(QStringLiteral("Сохранить"), [body, input, controller = _controller, panel = _panel, checkId] {
        if (!controller)
            return;
        // The text is read before the form closes because the input belongs to the form. The
        // result decides only about the toast: a comment that was not saved closes the form
        // without a message.
        const bool saved = controller->setCheckComment(checkId, input->text().trimmed());
        ModalRoute::closeFrom(body);
        if (panel && saved)
            showToast(panel, QStringLiteral("Комментарий сохранён"));
    }, body));
    showForm(_layout, _panel, QStringLiteral("Комментарий к чеку"), body);
    // Asked for after showForm(), when the input is part of a form on screen, so the cashier can
    // type at once.
    focusSoon(input);
}

// Asks first and closes the check only from the confirmation handler, which carries the id and the
// number instead of a reference, since the check may be gone by then.
void CheckActions::confirmCloseWithoutPay() const
{
    if (!_controller)
        return;
    const CheckDoc& check = _controller->activeCheck();
    // Kept for the toast: after closing, the active check may be another one with another number.
    const qint64 number = check.number;
    const CheckId checkId = check.id();
    // The desktop goes back to its halls view; the narrow layout stays in its sale view.
    const bool toHalls = _layout == RegisterLayout::Desktop;
    showFormConfirm(_layout, _panel,
                    {.emoji = QStringLiteral("🚫"),
                     .title = QStringLiteral("Закрыть без оплаты?"),
                     .text = QStringLiteral("Чек №%1 будет закрыт, позиции не будут оплачены. Действие необратимо.").arg(number),
                     .confirmLabel = QStringLiteral("Закрыть без оплаты")},
                    [controller = _controller, view = _view, panel = _panel, checkId, number, toHalls] {
                        // A check paid or closed on another register meanwhile is not reported as closed here.
                        if (!controller || !controller->closeWithoutPay(checkId))
                            return;
                        // Reached only after a successful close, so a refused one leaves the
                        // desktop where it was.
                        if (toHalls && view)
                            view->setHallMode(true);
                        if (panel)
                            showToast(panel, QStringLiteral("Чек №%1 закрыт без оплаты").arg(number), ToastStyle::danger(Icons::block));
                    });
}

// Like closing without payment, it fixes the check when the question opens, so a change of the
// active check before the answer does not redirect the clearing. The view stays as it is
// afterwards.
void CheckActions::confirmClear() const
{
    if (!_controller)
        return;
    const CheckId checkId = _controller->activeCheck().id();
    showFormConfirm(_layout, _panel,
                    {.emoji = QStringLiteral("🧹"),
                     .title = QStringLiteral("Очистить заказ?"),
                     .text = QStringLiteral("Все позиции, клиент и комментарий будут удалены из текущего чека."),
                     .confirmLabel = QStringLiteral("Очистить")},
                    [controller = _controller, panel = _panel, checkId] {
                        // A check paid or closed on another register meanwhile is left alone.
                        if (!controller || !controller->clearCheck(checkId))
                            return;
                        if (panel)
                            showToast(panel, QStringLiteral("Заказ очищен"), ToastStyle::danger(Icons::cleaningServices));
                    });
}
