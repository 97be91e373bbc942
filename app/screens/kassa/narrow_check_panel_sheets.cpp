// The sheets of the narrow check panel: a line's quantity and comment, the check menu, the
// check's comment, and the confirmations of closing without payment and of clearing.
#include "app/screens/kassa/check_panel_figures.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/screens/kassa/narrow_check_panel.h"
#include "app/screens/kassa/narrow_controls.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Opens the sheet for one line of the active check. The sheet may stay open while the check
// changes underneath, so its handlers keep only ids and guarded pointers and look the line up
// again at each tap.
void NarrowCheckPanel::openLineSheet(const QString& lineId)
{
    if (!_controller)
        return;
    const CheckDoc& active = _controller->activeCheck();
    const CheckLine* opened = active.line(lineId);
    // The row tapped may come from a build older than the line's removal.
    if (!opened)
        return;
    const CheckId checkId = active.id();
    QPointer<KassaController> controller = _controller;
    // The line as it is now, or null when it (or its check) went away, e.g. by another register.
    auto currentLine = [controller, checkId, lineId]() -> CheckLine* {
        // Looked up by check id and not through the active check, so the line is still found after
        // the user switches checks. The result is for immediate use: a kept pointer could dangle
        // once the lines change.
        CheckDoc* check = controller ? controller->check(checkId) : nullptr;
        return check ? check->line(lineId) : nullptr;
    };
    // removeLine and setLineComment take no check id, so they are called only while the check this
    // sheet was opened for is the active one. Without this test they could act on a different
    // check.
    auto onActiveCheck = [controller, checkId] { return controller && controller->activeCheck().id() == checkId; };

    QWidget* body = narrowSheetBody(QStringLiteral("lineSheet"));
    auto* column = sheetColumn(body);
    // Shows the modification if the line has one, otherwise the unit price.
    auto* sub = new AppLabel(opened->modification.value_or(sum(opened->product.price)),
                             AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::muted)}), body);
    column->addWidget(sub);
    column->addWidget(fieldCaption(QStringLiteral("КОЛИЧЕСТВО"), body));
    auto* steps = new QHBoxLayout;
    steps->setSpacing(6);
    auto* qtyLabel = new AppLabel(qty(opened->qty), AppTheme::sans({.size = 18, .weight = 700}), body);
    qtyLabel->setObjectName(QStringLiteral("sheetQty"));
    qtyLabel->setAlignment(Qt::AlignCenter);
    qtyLabel->setFixedHeight(46);
    qtyLabel->setMinimumWidth(20);
    // Shares the row with four buttons: it may grow sideways and, with the small minimum width,
    // also give way on a narrow screen.
    qtyLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    qtyLabel->setStyleSheet(QStringLiteral("border: 1px solid #D1CEC2; border-radius: 12px; background: #FFFFFF;"));
    // Copied into each of the four step buttons. The raw body and label pointers hold because the
    // buttons are children of the same body and go with it.
    auto step = [body, qtyLabel, controller, lineId, currentLine, onActiveCheck](double delta) {
        CheckLine* line = currentLine();
        // The line went away while the sheet was open, so there is nothing left to edit.
        if (!line) {
            ModalRoute::closeFrom(body);
            return;
        }
        // A value means the line lives on with that quantity; no value means the step used the
        // line up, and the code below removes it and closes the sheet.
        if (const std::optional<double> next = qtyAfterStep(line->qty, delta)) {
            // Written straight into the line, past the controller's own methods. That is why
            // notifyListeners must follow, or the panel would keep the old quantity and totals.
            line->qty = *next;
            // The sheet is not part of the panel's rebuild, so its label is updated by hand.
            qtyLabel->setText(qty(*next));
            controller->notifyListeners();
            return;
        }
        // If another check is active by now, the line stays as it was and only the sheet closes.
        if (onActiveCheck())
            controller->removeLine(lineId);
        ModalRoute::closeFrom(body);
    };
    // Label and step are kept side by side; the text is never parsed, so its typographic minus and
    // decimal comma do no harm.
    const QList<std::pair<QString, double>> before{{QStringLiteral("−1"), -1.0}, {QStringLiteral("−0,5"), -0.5}};
    const QList<std::pair<QString, double>> after{{QStringLiteral("+0,5"), 0.5}, {QStringLiteral("+1"), 1.0}};
    // The order of the two loops gives the row −1, −0,5, quantity, +0,5, +1, all with the same
    // stretch.
    for (const auto& [label, delta] : before)
        steps->addWidget(qtyStepButton(label, [step, delta] { step(delta); }, body), 1);
    steps->addWidget(qtyLabel, 1);
    for (const auto& [label, delta] : after)
        steps->addWidget(qtyStepButton(label, [step, delta] { step(delta); }, body), 1);
    column->addLayout(steps);
    column->addWidget(fieldCaption(QStringLiteral("КОММЕНТАРИЙ К ПОЗИЦИИ"), body));
    // Quantity steps apply at once, but this text reaches the line only through the done button.
    // Removing the line, or stepping it away, drops what was typed.
    auto* comment = new DesktopInput(opened->comment.value_or(QString()), QStringLiteral("Например: без лука, поострее…"), body);
    comment->setObjectName(QStringLiteral("lineComment"));
    column->addWidget(comment);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    HoverBox* remove = textBox(QStringLiteral("Удалить"),
                               AppTheme::sans({.size = 14.5, .weight = 600, .color = AppTheme::color(AppTheme::danger)}),
                               {.fill = AppTheme::color(AppTheme::dangerBg), .hoverFill = AppTheme::color(0xFFF3DAD6)},
                               [body, controller, lineId, currentLine, onActiveCheck] {
                                   // The sheet closes whether or not the line could be removed.
                                   if (currentLine() && onActiveCheck())
                                       controller->removeLine(lineId);
                                   ModalRoute::closeFrom(body);
                               }, body);
    remove->setFixedHeight(48);
    buttons->addWidget(remove, 1);
    HoverBox* done = textBox(QStringLiteral("Готово"),
                             AppTheme::sans({.size = 14.5, .weight = 600, .color = AppTheme::color(AppTheme::white)}),
                             {.fill = AppTheme::color(AppTheme::accent), .hoverFill = AppTheme::color(AppTheme::accentText)},
                             [body, comment, controller, lineId, currentLine, onActiveCheck] {
                                 // Taken as typed: blanks stay; only an empty text clears the comment.
                                 if (currentLine() && onActiveCheck())
                                     controller->setLineComment(lineId, comment->text());
                                 ModalRoute::closeFrom(body);
                             }, body);
    done->setFixedHeight(48);
    // Stretch 2 against 1 for removal: in a row 308 px wide, less the gap of 8, that is 200 px
    // against 100, as long as the labels fit.
    buttons->addWidget(done, 2);
    column->addSpacing(4);
    column->addLayout(buttons);
    // Last use of the looked-up line. It is still valid here because nothing above runs a handler;
    // the buttons go through currentLine instead.
    showNarrowSheet(this, opened->product.photo + QStringLiteral(" ") + opened->product.name, body);
}

void NarrowCheckPanel::openCheckMenu()
{
    if (!_controller)
        return;
    QWidget* body = narrowSheetBody(QStringLiteral("checkMenu"));
    auto* box = new QWidget(body);
    box->setObjectName(QStringLiteral("menuBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // Tied to the id so that the border is drawn around the box and not around each row inside it.
    box->setStyleSheet(QStringLiteral("#menuBox { border: 1px solid #E3E0D5; border-radius: 14px; }"));
    auto* rows = new QVBoxLayout(box);
    // One pixel on each side keeps the rows from painting over the border.
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    QPointer<NarrowCheckPanel> self(this);
    // Each entry closes the menu first, then opens its follow-up.
    auto entry = [body, self](void (NarrowCheckPanel::*followUp)()) {
        // Builds a tap handler from a pointer to a member function, so the three entries share the
        // same order of steps. Both captures are copies, as the handler runs after openCheckMenu
        // has returned.
        return [body, self, followUp] {
            ModalRoute::closeFrom(body);
            // Tested after the menu has closed, right before the call, because the panel may be
            // gone by then.
            if (self)
                (self->*followUp)();
        };
    };
    rows->addWidget(menuRow({.icon = QStringLiteral("💬"), .label = QStringLiteral("Комментарий к чеку")},
                            entry(&NarrowCheckPanel::openCommentSheet), box));
    rows->addWidget(menuRow({.icon = QStringLiteral("🚫"), .label = QStringLiteral("Закрыть без оплаты"), .dividerAbove = true},
                            entry(&NarrowCheckPanel::confirmCloseWithoutPay), box));
    rows->addWidget(menuRow({.icon = QStringLiteral("🧹"),
                             .label = QStringLiteral("Очистить заказ"),
                             .labelColor = AppTheme::color(AppTheme::danger),
                             .dividerAbove = true,
                             .iconBg = AppTheme::color(AppTheme::dangerBg)},
                            entry(&NarrowCheckPanel::confirmClear), box));
    sheetColumn(body)->addWidget(box);
    // The number is read as the menu opens. Each follow-up asks for the active check anew, so it
    // works on the one active at that later moment.
    showNarrowSheet(this, QStringLiteral("Чек №%1").arg(_controller->activeCheck().number), body);
}

// Edits the comment of the whole check. The text is stored only on saving; closing the sheet in
// another way leaves the check untouched.
void NarrowCheckPanel::openCommentSheet()
{
    if (!_controller)
        return;
    QWidget* body = narrowSheetBody(QStringLiteral("commentSheet"));
    auto* column = sheetColumn(body);
    auto* note = new AppLabel(QStringLiteral("Виден кассиру и печатается на кухонном бегунке"),
                              AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), body);
    note->setWordWrap(true);
    column->addWidget(note);
    auto* input = new DesktopInput(_controller->activeCheck().comment.value_or(QString()),
                                   QStringLiteral("Например: подать всё вместе, стол у окна…"), body);
    input->setObjectName(QStringLiteral("checkCommentInput"));
    column->addWidget(input);
    QPointer<KassaController> controller = _controller;
    QPointer<NarrowCheckPanel> self(this);
    HoverBox* save = textBox(QStringLiteral("Сохранить"),
                             AppTheme::sans({.size = 15, .weight = 600, .color = AppTheme::color(AppTheme::white)}),
                             {.fill = AppTheme::color(AppTheme::accent), .hoverFill = AppTheme::color(AppTheme::accentText)},
                             [body, input, controller, self] {
                                 if (!controller)
                                     return;
                                 // Trimmed, unlike a line's comment: "  у окна " is stored as "у
                                 // окна", and a text of blanks alone becomes empty and so clears
                                 // the comment.
                                 const QString text = input->text().trimmed();
                                 // Into whichever check is active now.
                                 controller->activeCheck().comment = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
                                 // The field was set directly, so the controller has to be told to
                                 // announce it; otherwise the panel would show the old comment.
                                 controller->notifyListeners();
                                 ModalRoute::closeFrom(body);
                                 // The toast belongs to the panel, not to the sheet that has just
                                 // been closed.
                                 if (self)
                                     showToast(self, QStringLiteral("Комментарий сохранён"));
                             }, body);
    save->setFixedHeight(48);
    column->addWidget(save);
    showNarrowSheet(this, QStringLiteral("Комментарий к чеку"), body);
    // Asked for once the sheet is up, so the cashier can type without tapping the field first.
    input->setFocus(Qt::OtherFocusReason);
}

// Asks first and closes on confirmation. The check is fixed when the question opens: switching to
// another check meanwhile does not redirect the closing.
void NarrowCheckPanel::confirmCloseWithoutPay()
{
    if (!_controller)
        return;
    const CheckDoc& check = _controller->activeCheck();
    // Number and id are copied because the reference may not hold until the answer. The id selects
    // the check to close, the number is only for the texts.
    const qint64 number = check.number;
    const CheckId checkId = check.id();
    QPointer<KassaController> controller = _controller;
    QPointer<NarrowCheckPanel> self(this);
    showNarrowConfirm(this,
                      {.emoji = QStringLiteral("🚫"),
                       .title = QStringLiteral("Закрыть без оплаты?"),
                       .text = QStringLiteral("Чек №%1 будет закрыт, позиции не будут оплачены. Действие необратимо.").arg(number),
                       .confirmLabel = QStringLiteral("Закрыть без оплаты")},
                      [controller, checkId, number, self] {
                          // A check paid or closed on another register meanwhile is not reported as closed here.
                          if (!controller || !controller->closeWithoutPay(checkId))
                              return;
                          // Reached only when closeWithoutPay reported success, with the number
                          // from the question and not that of the check active now.
                          if (self)
                              showToast(self, QStringLiteral("Чек №%1 закрыт без оплаты").arg(number), ToastStyle::danger(Icons::block));
                      });
}

// Unlike closing without payment, this keeps no check id: the order cleared is the one active when
// the user confirms. Nothing is read from the controller before that, so the null test sits in the
// handler.
void NarrowCheckPanel::confirmClear()
{
    QPointer<KassaController> controller = _controller;
    QPointer<NarrowCheckPanel> self(this);
    showNarrowConfirm(this,
                      {.emoji = QStringLiteral("🧹"),
                       .title = QStringLiteral("Очистить заказ?"),
                       .text = QStringLiteral("Все позиции, клиент и комментарий будут удалены из текущего чека."),
                       .confirmLabel = QStringLiteral("Очистить")},
                      [controller, self] {
                          if (!controller)
                              return;
                          // No notifyListeners call follows here; announcing the change is left to
                          // clearActive.
                          controller->clearActive();
                          if (self)
                              showToast(self, QStringLiteral("Заказ очищен"), ToastStyle::danger(Icons::cleaningServices));
                      });
}
