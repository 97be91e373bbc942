/*
 * Shows the debtors in a dialog or a bottom sheet, prints them, and takes repayments in a second
 * dialog. DebtorsBody holds a snapshot of the debtors and their total, and rebuild() renews the
 * snapshot and draws everything from it except the search field, which is kept. A tapped row opens
 * the repayment dialog; accepting there goes through repay(), which books the money in AppState,
 * closes the dialog and calls back into rebuild(). AppState and the printer are held as plain
 * references and pointers, so they must outlive the sheet.
 */
#include "app/screens/kassa/functions/debtors_screen.h"

#include "app/register/debtors_screen_figures.h"
#include "app/screens/kassa/initials_avatar.h"
#include "app/screens/kassa/functions/shift_sheet_parts.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace sheetparts;

namespace {

const QColor kRed = AppTheme::color(AppTheme::danger);

// One debtor: avatar, name, phone and group, the debt in red and "погасить →". The whole row is
// the tap target; a thin line separates it from the row above.
class DebtorRow : public QAbstractButton {
public:
    // The row is built without a parent and gets one when it is added to the column.
    DebtorRow(const Client& client, bool first) : first_(first)
    {
        setObjectName(QStringLiteral("debtorRow"));
        setAccessibleName(client.name);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(12);
        layout->addWidget(new InitialsAvatar(client.initials()));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = new AppLabel(client.name, AppTheme::sans({.size = 15, .weight = 600}), this);
        // A tiny minimum width and an ignored size hint let a long name be cut off instead of
        // pushing the debt out of the row.
        name->setMinimumWidth(1);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(name);
        // With a phone the line reads "phone · group"; without one it is the group alone, so no
        // stray dot is left in front.
        const QString details = client.phone.isEmpty() ? client.group : client.phone + QStringLiteral(" · ") + client.group;
        auto* sub = new AppLabel(details, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}), this);
        sub->setMinimumWidth(1);
        sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(sub);
        layout->addLayout(texts, 1);
        auto* right = new QVBoxLayout;
        right->setSpacing(1);
        auto* debt = new AppLabel(sum(client.debt), AppTheme::sans({.size = 15, .weight = 700, .color = kRed}), this);
        debt->setObjectName(QStringLiteral("debt"));
        right->addWidget(debt, 0, Qt::AlignRight);
        right->addWidget(new AppLabel(QStringLiteral("погасить →"),
                                      AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::accent)}), this),
                         0, Qt::AlignRight);
        layout->addLayout(right);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (isDown() || underMouse())
            painter.fillRect(rect(), AppTheme::color(AppTheme::background));
        // The first row has nothing above it to be separated from.
        if (!first_)
            painter.fillRect(QRect(0, 0, width(), 1), AppTheme::color(AppTheme::line));
    }

private:
    bool first_;
};

// The list's content: header, summary, search, the scrolling rows and the print button.
class DebtorsBody : public QWidget {
public:
    DebtorsBody(AppState& app, PrinterService* printer) : app_(app), printer_(printer)
    {
        setObjectName(QStringLiteral("debtorsBody"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 16, 20, 20);
        layout->setSpacing(12);
        content_ = layout;
        rebuild();
    }

    // Runs from the constructor, on every edit of the search text and after a repayment. Nothing
    // here listens to AppState, so debts changed elsewhere show up only at the next of these
    // moments.
    void rebuild()
    {
        // The search field keeps its focus and text across rebuilds; everything else is rebuilt.
        while (QLayoutItem* item = content_->takeAt(0)) {
            // The search field must survive because its own textChanged signal is what starts most
            // rebuilds. Taking it out of the layout leaves it a child of this widget, ready to be
            // added again.
            if (QWidget* w = item->widget(); w && w != search_)
                retire(w);
            delete item;
        }
        debtors_ = app_.debtors();
        // The total covers every debtor, so the summary card doesn't change while the search
        // narrows the rows.
        total_ = totalOf(debtors_);

        auto* header = new QHBoxLayout;
        header->addWidget(new AppLabel(QStringLiteral("Должники"), AppTheme::serif(700, 20)), 1);
        auto* close = new TextButton(QStringLiteral("✕"), {}, AppTheme::color(AppTheme::muted));
        close->setObjectName(QStringLiteral("dialogClose"));
        close->setFixedSize(30, 30);
        // The handler needs the button's own pointer, so it is set after the button is made.
        close->setOnTap([close] { ModalRoute::closeFrom(close); });
        header->addWidget(close);
        auto* headerBox = new QWidget;
        headerBox->setLayout(header);
        header->setContentsMargins(0, 0, 0, 0);
        content_->addWidget(headerBox);
        content_->addWidget(summaryCard());

        if (debtors_.isEmpty()) {
            // The field is out of the layout by now but still a visible child, so after the last
            // debt is repaid it would stay on screen over the empty state.
            if (search_)
                search_->hide();
            content_->addWidget(new EmptyState(QStringLiteral("🎉"), QStringLiteral("Должников нет"),
                                               QStringLiteral("Все клиенты рассчитались")),
                                1);
            return;
        }
        content_->addWidget(searchField());
        // The stretch gives the rows all the spare height and keeps the print button at the
        // bottom.
        content_->addWidget(rowsBlock(), 1);
        auto* print = new SecondaryButton(QStringLiteral("🖨 Печать списка"));
        print->setObjectName(QStringLiteral("printList"));
        print->setFullWidth(true);
        QPointer<QWidget> self(this);
        PrinterService* printer = printer_;
        // The handler keeps its own copies, so it prints the list as last drawn. That is the whole
        // list, not the search result: with 15 debtors and 2 shown, all 15 are printed. The time
        // and the café name are read at the tap.
        const QList<Client> debtors = debtors_;
        const qint64 total = total_;
        AppState* state = &app_;
        print->setOnTap([self, printer, debtors, total, state] {
            const QDateTime now = state->now();
            printReport(self, printer, kDebtorsReportTitle,
                        debtorsPrintLines(state->cafeInfo.value(QStringLiteral("name")).toString(), now),
                        debtorsPrintRows(debtors, total), debtorsPrintFooter(debtors.size()),
                        QStringLiteral("Отчёт отправлен на печать"));
        });
        content_->addWidget(print);
    }

private:
    QWidget* summaryCard()
    {
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        layout->addWidget(new AppLabel(QStringLiteral("Общий долг клиентов"),
                                       AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
        auto* total = new AppLabel(sum(total_), AppTheme::serif(700, 28, kRed));
        total->setObjectName(QStringLiteral("totalDebt"));
        layout->addWidget(total);
        auto* count = new AppLabel(debtorsCountLine(debtors_.size()),
                                   AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}));
        count->setObjectName(QStringLiteral("debtorsCount"));
        layout->addWidget(count);
        return new AppCard(body);
    }

    // Created on the first rebuild that has debtors and reused afterwards, which keeps the typed
    // text, the cursor and the focus.
    QWidget* searchField()
    {
        if (!search_) {
            search_ = new QWidget;
            search_->setObjectName(QStringLiteral("debtorsSearch"));
            auto* row = new QHBoxLayout(search_);
            row->setContentsMargins(12, 0, 12, 0);
            row->addWidget(new IconLabel(Icons::search, 20, AppTheme::color(AppTheme::faint)));
            query_ = new QLineEdit;
            query_->setFrame(false);
            query_->setPlaceholderText(QStringLiteral("Имя или телефон…"));
            query_->setFont(AppTheme::sansFont(15));
            query_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 10px 0px; }"));
            row->addWidget(query_, 1);
            search_->setStyleSheet(QStringLiteral("#debtorsSearch { background: white; border: 1px solid #D1CEC2; "
                                                  "border-radius: 12px; }"));
            search_->setAttribute(Qt::WA_StyledBackground);
            connect(query_, &QLineEdit::textChanged, this, [this] { rebuild(); });
        }
        // Undoes the hide from an earlier rebuild that found no debtors.
        search_->show();
        return search_;
    }

    // Filters the snapshot without asking AppState again, so rebuild() must have filled debtors_
    // before this runs.
    QWidget* rowsBlock()
    {
        const QList<Client> shown = matchingClients(debtors_, query_ ? query_->text() : QString());
        auto* rows = new QWidget;
        rows->setObjectName(QStringLiteral("debtorRows"));
        auto* column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QPointer<DebtorsBody> self(this);
        AppState* state = &app_;
        for (int i = 0; i < shown.size(); ++i) {
            auto* row = new DebtorRow(shown[i], i == 0);
            // The handler holds the client by value, because debtors_ may be replaced before the
            // row is tapped.
            const Client client = shown[i];
            connect(row, &QAbstractButton::clicked, this, [self, state, client] {
                // The sheet can be gone at the tap or by the time the repayment is done, so the
                // pointer is checked at both moments.
                if (self)
                    showRepayDialog(self, *state, client, [self] {
                        if (self)
                            self->rebuild();
                    });
            });
            column->addWidget(row);
        }
        // Keeps a short list at the top instead of spreading its rows over the height.
        column->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("debtorScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(rows);
        scroll->setStyleSheet(QStringLiteral("#debtorScroll { background: white; border: 1px solid #E3E0D5; "
                                             "border-radius: 12px; }"));
        return scroll;
    }

    AppState& app_;
    PrinterService* printer_;
    QVBoxLayout* content_ = nullptr;
    QWidget* search_ = nullptr;
    QLineEdit* query_ = nullptr;
    QList<Client> debtors_;
    qint64 total_ = 0;
};

// Books one repayment for the dialog. A zero amount, which is also what text without digits gives,
// does nothing and leaves the dialog open for another try.
void repay(QPointer<QWidget> outer, QWidget* dialog, AppState& app, const Client& client, const QString& text,
           const std::function<void()>& onDone)
{
    const qint64 amount = parseRepayAmount(text);
    if (amount == 0)
        return;
    // The client passed in is the copy taken when the list was drawn. The current record with the
    // same id replaces it, so the repayment works on today's debt; the copy serves only if the id
    // is no longer found.
    Client target = client;
    for (const Client& c : app.clients)
        if (c.id == client.id)
            target = c;
    const qint64 taken = app.repayClientDebt(target, amount);
    // The debt is booked before onDone runs, so the list redrawn there already shows the new sum.
    // The toast comes last, on the widget that opened the dialog, and only if that still exists.
    ModalRoute::closeFrom(dialog);
    if (onDone)
        onDone();
    // The message names the sum that was really taken, which is what repayClientDebt() returns,
    // and not the sum typed in. When nothing was taken there is no message.
    if (taken > 0 && outer)
        showToast(outer, QStringLiteral("Долг погашен: ") + sum(taken) + QStringLiteral(" — принято наличными"));
}

}  // namespace

void showDebtorsSheet(QWidget* context, AppState& app, PrinterService* printer)
{
    auto* body = new DebtorsBody(app, printer);
    const int windowHeight = context->window()->height();
    if (isWideWindow(context)) {
        // Leaves 48 pixels of the window free: a height of 600 gives 552, while anything from 688
        // up gives the full 640, the same limit as in the options.
        body->setFixedHeight(qMin(640, windowHeight - 48));
        DialogOptions options;
        options.maxWidth = 520;
        options.maxHeight = 640;
        showAppDialog(context, body, options);
        return;
    }
    // The height is 88 percent of the window, rounded down, so 845 gives 743. The factor in the
    // options below has to match it.
    body->setFixedHeight(int(windowHeight * 0.88));
    ModalRoute::Options options;
    options.placement = ModalRoute::Placement::BottomSheet;
    options.maxHeightFactor = 0.88;
    ModalRoute::open(context, options, nullptr, body, QMargins());
}

// The dialog is filled in from the client as passed, while repay() looks the client up again on
// accepting. The callback may be empty.
void showRepayDialog(QWidget* context, AppState& app, const Client& client, std::function<void()> onDone)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("repayDialog"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(dialogHeader(QStringLiteral("Погасить долг"), {}));
    auto* line = new AppLabel(client.name + QStringLiteral(" · долг ") + sum(client.debt),
                              AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}));
    line->setWordWrap(true);
    layout->addWidget(line);
    auto* field = new LabeledField(QString(), LabeledFieldOptions{.hint = QStringLiteral("Сумма, сум"),
                                                                   .keyboard = LabeledFieldKeyboard::Number,
                                                                   .formatters = {moneyInput()}});
    field->setObjectName(QStringLiteral("repayAmount"));
    field->caption()->hide();
    // The whole debt is filled in, so accepting at once repays it in full. Grouping spaces do no
    // harm, since only the digits are read back: "150 000" counts as 150000.
    field->setText(groupNum(client.debt));
    layout->addWidget(field);
    auto* accept = new PrimaryButton(QStringLiteral("Принять наличными"));
    accept->setFullWidth(true);
    layout->addWidget(accept);

    QPointer<QWidget> outer(context);
    AppState* state = &app;
    // The button and the Enter key share this handler. It reads the field when it runs, so it sees
    // the edited sum, and it holds the opening widget through a guarded pointer, as that may close
    // first.
    auto run = [outer, body, field, state, client, onDone] { repay(outer, body, *state, client, field->text(), onDone); };
    accept->setOnTap(run);
    QObject::connect(field, &LabeledField::submitted, body, run);

    DialogOptions options;
    options.maxWidth = 400;
    options.padding = QMargins(20, 20, 20, 20);
    showAppDialog(context, body, options);
    // Focus is set once the dialog is on screen, so the cashier can type over the sum straight
    // away.
    field->setFocusToField();
}
