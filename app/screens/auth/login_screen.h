#pragma once

// The sign-in screen with its four views: the owner's e-mail sign-in ("login"), the cashier's PIN
// ("pin"), the registration of a new venue ("register") and the staff sign-in by login, venue code
// and password ("staff"). It checks the input, shows errors as toasts and calls the sign-in
// operations of AppState; it never navigates: the start-up gate follows the state.

#include "app/state/app_state_session.h"

#include <QPointer>
#include <QWidget>

class AppLabel;
class AppState;
class LabeledField;
class PinMarks;
class PrimaryButton;
class QStackedWidget;
class SecondaryButton;
class TextButton;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(AppState& state, QWidget* parent = nullptr);

    // "login", "pin", "register" or "staff".
    QString view() const { return view_; }
    QString pin() const { return pin_; }
    bool pinError() const { return pinError_; }
    // The waits of the PIN view (150 ms before the check, 600 ms of the wrong-PIN state).
    void setSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }

    void pressPin(int digit);
    void deletePin();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildLoginView();
    QWidget* buildPinView();
    QWidget* buildRegisterView();
    QWidget* buildStaffView();
    QWidget* eyeButton(LabeledField* field);
    void setView(const QString& view);
    void refresh();

    QCoro::Task<void> doLogin();
    QCoro::Task<void> doStaffLogin();
    QCoro::Task<void> doRegister();
    QCoro::Task<void> forgotPassword();
    QCoro::Task<void> submitPin();
    void err(const QString& text);
    bool canUsePin() const;

    AppState& state_;
    Sleeper sleep_ = timerSleeper();
    QString view_ = QStringLiteral("login");
    QString pin_;
    bool pinError_ = false;

    QStackedWidget* views_ = nullptr;
    QWidget* loginView_ = nullptr;
    QWidget* pinView_ = nullptr;
    QWidget* registerView_ = nullptr;
    QWidget* staffView_ = nullptr;

    LabeledField* email_ = nullptr;
    LabeledField* pass_ = nullptr;
    QWidget* errorBox_ = nullptr;
    AppLabel* errorText_ = nullptr;
    PrimaryButton* loginButton_ = nullptr;
    SecondaryButton* pinButton_ = nullptr;
    SecondaryButton* staffButton_ = nullptr;
    TextButton* registerLink_ = nullptr;

    AppLabel* venueName_ = nullptr;
    PinMarks* marks_ = nullptr;
    AppLabel* pinErrorText_ = nullptr;

    LabeledField* regCafe_ = nullptr;
    LabeledField* regOwner_ = nullptr;
    LabeledField* regEmail_ = nullptr;
    LabeledField* regPass_ = nullptr;
    LabeledField* regPin_ = nullptr;
    PrimaryButton* registerButton_ = nullptr;
    SecondaryButton* haveAccountButton_ = nullptr;

    LabeledField* staffLogin_ = nullptr;
    LabeledField* staffCode_ = nullptr;
    LabeledField* staffPass_ = nullptr;
    PrimaryButton* staffLoginButton_ = nullptr;
    SecondaryButton* ownerLoginButton_ = nullptr;
};

// Four round marks of the PIN view: filled for entered digits, red in the wrong-PIN state.
class PinMarks : public QWidget {
    Q_OBJECT
public:
    explicit PinMarks(QWidget* parent = nullptr);
    void setState(int filled, bool wrong);
    int filled() const { return filled_; }
    bool wrong() const { return wrong_; }
    QSize sizeHint() const override { return QSize(4 * 16 + 3 * 18, 16); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int filled_ = 0;
    bool wrong_ = false;
};

// The pattern every e-mail address of this screen is checked against (after trimming).
bool looksLikeEmail(const QString& trimmed);
