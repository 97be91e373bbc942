/*
 * Collects one transaction in a draft and hands it to finance::bookTransaction when the user
 * saves. The constructor fills the draft with defaults, and build() creates the controls from it
 * on each redraw; edits in those controls go straight back into the draft. The draft and the flag
 * for a refused amount therefore carry the user's input across redraws, while _amount and _comment
 * point to the newest fields. save() aligns the draft with the offered options, books it, and
 * closes the sheet only when the booking went through.
 */
#include "app/screens/finance/transaction_sheet.h"

#include "app/screens/finance/finance_figures.h"
#include "app/screens/finance/finance_widgets.h"
#include "app/state/app_state.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// This list and the next run in parallel: a segment's position is the position of its type. A tap
// on "Доход" gives 1, and kTypes.at(1) is kIncome, so reordering one list means reordering the
// other.
const QStringList kTypes{finance::kExpense, finance::kIncome, finance::kTransfer};
const QStringList kSegments{QStringLiteral("Расход"), QStringLiteral("Доход"), QStringLiteral("Перевод")};

}  // namespace

TransactionSheet::TransactionSheet(AppState& app, QWidget* parent) : QWidget(parent), _app(app)
{
    setObjectName(QStringLiteral("transactionSheet"));
    for (const Account& account : app.accounts)
        _accountNames.append(account.name);
    // The defaults must be set before the redraw() below, because build() reads them. On an empty
    // list value(0) gives an empty string.
    _draft.type = finance::kExpense;
    _draft.source = _accountNames.value(0);
    // With accounts A, B and C a transfer starts as A to B; with A alone both ends are A.
    _draft.destination = _accountNames.size() > 1 ? _accountNames.at(1) : _accountNames.value(0);
    _draft.category = app.financeCategories.value(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _content = new RedrawingContent([this](QVBoxLayout* column) { build(column); });
    layout->addWidget(_content);
    _content->redraw();
}

// Changes nothing but the type, so the amount, comment and accounts reappear from the draft in the
// redrawn form.
void TransactionSheet::setType(const QString& type)
{
    _draft.type = type;
    _content->requestRedraw();
}

void TransactionSheet::build(QVBoxLayout* column)
{
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(finance::segmentedChoice(kSegments, int(kTypes.indexOf(_draft.type)),
                                               [this](int index) { setType(kTypes.at(index)); },
                                               QStringLiteral("transactionType")));

    auto* sumBox = new QWidget;
    auto* sumColumn = new QVBoxLayout(sumBox);
    sumColumn->setContentsMargins(0, 0, 0, 0);
    sumColumn->setSpacing(0);
    sumColumn->addWidget(formFieldCaption(QStringLiteral("Сумма")));
    _amount = new QLineEdit(_draft.amountText);
    _amount->setObjectName(QStringLiteral("amountField"));
    _amount->setFixedHeight(46);
    _amount->setFont(AppTheme::sansFont(16, 600));
    // Only a hint for on-screen keyboards, not a validator: other text can still be entered, and
    // bookTransaction judges it on saving.
    _amount->setInputMethodHints(Qt::ImhDigitsOnly);
    _amount->setPlaceholderText(QStringLiteral("0"));
    // textEdited fires for the user's edits only; a setText() from code changes the field but not
    // the draft.
    connect(_amount, &QLineEdit::textEdited, this, [this](const QString& text) {
        _draft.amountText = text;
        // Typing again takes the red outline of a refused amount away.
        _amountFlagged = false;
        restyleAmount();
    });
    // Styles the new field from the flag, so a red outline survives a change of type.
    restyleAmount();
    sumColumn->addWidget(_amount);
    column->addWidget(sumBox);

    // Both branches write the same draft field, so the account chosen for an expense becomes the
    // "from" account of a transfer.
    auto source = [this](const QString& name) { _draft.source = name; };
    if (_draft.type == finance::kTransfer) {
        column->addWidget(finance::sheetDropdown(QStringLiteral("Со счёта"), _draft.source, _accountNames, source,
                                                 QStringLiteral("sourceAccount")));
        column->addWidget(finance::sheetDropdown(QStringLiteral("На счёт"), _draft.destination, _accountNames,
                                                 [this](const QString& name) { _draft.destination = name; },
                                                 QStringLiteral("destinationAccount")));
    } else {
        column->addWidget(finance::sheetDropdown(QStringLiteral("Счёт"), _draft.source, _accountNames, source,
                                                 QStringLiteral("sourceAccount")));
        column->addWidget(finance::sheetDropdown(QStringLiteral("Категория"), _draft.category, _app.financeCategories,
                                                 [this](const QString& name) { _draft.category = name; },
                                                 QStringLiteral("transactionCategory")));
    }

    _comment = new LabeledField(QString(), LabeledField::Options{.maxLines = 2});
    _comment->setObjectName(QStringLiteral("commentField"));
    // Filled before the signal is connected, so restoring the text does not write back to the
    // draft.
    _comment->setText(_draft.comment);
    connect(_comment, &LabeledField::textChanged, this, [this](const QString& text) { _draft.comment = text; });
    column->addWidget(captioned(QStringLiteral("Комментарий"), _comment));

    // The local variable hides the method of the same name, hence this-> in the lambda.
    auto* save = new PrimaryButton(QStringLiteral("Сохранить"), [this] { this->save(); });
    save->setObjectName(QStringLiteral("saveTransaction"));
    save->setFullWidth(true);
    column->addWidget(save);
}

void TransactionSheet::restyleAmount()
{
    // A flagged amount uses the red for the focused border too, so focusing the field does not
    // hide the mark.
    const QString border = _amountFlagged ? QStringLiteral("#BF4D43") : QStringLiteral("#D1CEC2");
    _amount->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; border: 1px solid %1; border-radius: 12px;"
                                          " padding: 0 12px; color: #141413; }"
                                          "QLineEdit:focus { border: 2px solid %2; }")
                               .arg(border, _amountFlagged ? border : QStringLiteral("#D97757")));
}

void TransactionSheet::save()
{
    // A dropdown shows its first option for a value it does not hold: book what is shown.
    if (!_accountNames.contains(_draft.source))
        _draft.source = _accountNames.value(0);
    // Falls back to the first account, not to the second one that the constructor prefers, because
    // the first is what the dropdown shows.
    if (!_accountNames.contains(_draft.destination))
        _draft.destination = _accountNames.value(0);
    if (!_app.financeCategories.contains(_draft.category))
        _draft.category = _app.financeCategories.value(0);

    const finance::BookingOutcome outcome = finance::bookTransaction(_app, _draft);
    switch (outcome.kind) {
    case finance::BookingOutcome::Kind::BadAmount:
        _amountFlagged = true;
        restyleAmount();
        showToast(this, outcome.message, ToastStyle::danger());
        return;
    // The amount is not the reason here, so the field is not marked.
    case finance::BookingOutcome::Kind::Refused:
        showToast(this, outcome.message, ToastStyle::danger());
        return;
    case finance::BookingOutcome::Kind::Ignored:
        return;
    case finance::BookingOutcome::Kind::Booked:
        break;
    }
    // Taken before closing, since the sheet may not outlive it; the toast then needs a window that
    // stays. The QPointer turns null if the window goes as well.
    QPointer<QWidget> window = this->window();
    ModalRoute::closeFrom(this);
    if (window)
        showToast(window, outcome.message);
}
