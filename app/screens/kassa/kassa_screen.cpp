#include "app/screens/kassa/kassa_screen.h"

#include "app/state/app_state.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QPainter>
#include <QVBoxLayout>

KassaScreen::KassaScreen(AppState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("kassaScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    auto* card = new AppCard(nullptr, QMargins(28, 28, 28, 28), this);
    card->setFixedWidth(420);
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new AppLabel(QStringLiteral("Касса"), AppTheme::serif(600, 26), body));
    venue_ = new AppLabel({}, AppTheme::sans({.size = 15, .weight = 600}), body);
    venue_->setObjectName(QStringLiteral("kassaVenue"));
    column->addWidget(venue_);
    cashier_ = new AppLabel({}, AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}), body);
    cashier_->setObjectName(QStringLiteral("kassaCashier"));
    cashier_->setWordWrap(true);
    column->addWidget(cashier_);
    column->addSpacing(8);

    unlocked_ = new QWidget(body);
    auto* unlockedColumn = new QVBoxLayout(unlocked_);
    unlockedColumn->setContentsMargins(0, 0, 0, 0);
    auto* lockButton = new SecondaryButton(QStringLiteral("Заблокировать"), [this] { state_.lock(); }, unlocked_);
    lockButton->setIconCode(Icons::lock);
    lockButton->setFullWidth(true);
    unlockedColumn->addWidget(lockButton);
    column->addWidget(unlocked_);

    locked_ = new QWidget(body);
    auto* lockedColumn = new QVBoxLayout(locked_);
    lockedColumn->setContentsMargins(0, 0, 0, 0);
    pin_ = new LabeledField(QStringLiteral("PIN кассира"),
                            LabeledField::Options{.hint = QStringLiteral("••••"),
                                                  .keyboard = LabeledField::Keyboard::Number,
                                                  .obscure = true},
                            locked_);
    connect(pin_, &LabeledField::submitted, this, &KassaScreen::unlock);
    lockedColumn->addWidget(pin_);
    auto* unlockButton = new PrimaryButton(QStringLiteral("Открыть кассу"), [this] { unlock(); }, locked_);
    unlockButton->setFullWidth(true);
    lockedColumn->addWidget(unlockButton);
    column->addWidget(locked_);

    auto* logoutButton = new SecondaryButton(QStringLiteral("Выйти из аккаунта"), [this] { state_.logout(); }, body);
    logoutButton->setFullWidth(true);
    column->addWidget(logoutButton);
    card->setChild(body);
    outer->addWidget(card, 0, Qt::AlignCenter);

    connect(&state_, &AppState::changed, this, &KassaScreen::refresh);
    refresh();
}

void KassaScreen::refresh()
{
    venue_->setText(state_.cafeInfo.value(QStringLiteral("name")).toString());
    const bool signedIn = state_.currentEmployee.has_value();
    cashier_->setText(signedIn ? QStringLiteral("Кассир: ") + state_.currentEmployee->name + QStringLiteral(" · ") +
                                     state_.currentEmployee->role
                               : QStringLiteral("Касса заблокирована"));
    unlocked_->setVisible(signedIn);
    locked_->setVisible(!signedIn);
}

void KassaScreen::unlock()
{
    const QString pin = pin_->text();
    pin_->setText({});
    if (!state_.loginByPin(pin)) {
        showToast(this, QStringLiteral("Неверный PIN"), ToastStyle::danger());
        return;
    }
    state_.sessionUnlocked = true;
    emit state_.changed();
}

void KassaScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}
