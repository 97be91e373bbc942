/*
 * Keeps one screen on show to match the application state. The constructor and each AppState
 * change run the same step, which works out the wanted screen and swaps only when it differs. The
 * screens take no part in the choice.
 */
#include "app/screens/auth/auth_gate.h"

#include "app/screens/auth/login_screen.h"
#include "app/screens/auth/splash_screen.h"
#include "app/screens/kassa/kassa_screen.h"
#include "app/state/app_state.h"

#include <QVBoxLayout>

AuthGate::AuthGate(AppState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("authGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&state_, &AppState::changed, this, &AuthGate::follow);
    follow();
}

AuthGate::~AuthGate()
{
    // The screens hold the state by reference: they go before whoever owns the state.
    delete current_;
}

AuthGate::Shows AuthGate::wanted() const
{
    // Restoring is tested first, so a venue bound during the restore still shows the splash.
    if (state_.restoring)
        return Shows::Splash;
    if (state_.isFirestore())
        return Shows::Kassa;
    return Shows::Login;
}

void AuthGate::follow()
{
    const Shows next = wanted();
    // The null test lets the first call build the splash, since shows_ already starts as Splash.
    if (next == shows_ && current_)
        return;
    shows_ = next;
    QWidget* screen = nullptr;
    switch (next) {
    case Shows::Splash:
        screen = new SplashScreen(this);
        break;
    case Shows::Kassa:
        screen = new KassaScreen(state_, this);
        break;
    case Shows::Login:
        screen = new LoginScreen(state_, this);
        break;
    }
    if (current_) {
        layout()->removeWidget(current_);
        current_->hide();
        // Deferred deletion, because the change may come from a handler of this very screen.
        current_->deleteLater();
    }
    current_ = screen;
    layout()->addWidget(screen);
    screen->show();
}
