/*
 * Builds the four sign-in views once, stacks them in one centred column and keeps them in step
 * with the application state. Buttons and keys either switch the view or start a coroutine, which
 * checks the input, awaits an AppState operation and reports a failure as a toast. A single
 * refresh step, run on every AppState change and after local changes to the view or PIN, writes
 * the state into the widgets. The screen can be deleted while a coroutine waits, so each coroutine
 * holds a guarded pointer to it and tests that pointer before touching members again.
 */
#include "app/screens/auth/login_screen.h"

#include "app/screens/auth/splash_screen.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr Icons::Icon kBackspaceIcon = 0xe14a;
constexpr int kColumnWidth = 400;

const QString kSampleEmail = QStringLiteral("owner@example.com");

TextStyle mutedSmall()
{
    return AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)});
}

// Takes the focus from whichever widget of the application has it, not only from fields of this
// screen. With nothing focused it does nothing.
void dropFocus()
{
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
}

// The layout installs itself on the widget, so each widget may pass through here only once.
QVBoxLayout* column(QWidget* widget, int spacing = 14)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

bool looksLikeEmail(const QString& trimmed)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\w.+-]+@[\\w-]+\\.[\\w.-]+$"));
    return pattern.match(trimmed).hasMatch();
}

// --- PIN marks -------------------------------------------------------------------------------

PinMarks::PinMarks(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pinMarks"));
    setFixedSize(sizeHint());
}

// Only stores the values and schedules a repaint; the marks change on screen when control is back
// in the event loop.
void PinMarks::setState(int filled, bool wrong)
{
    filled_ = filled;
    wrong_ = wrong;
    update();
}

void PinMarks::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red = AppTheme::color(AppTheme::danger);
    for (int i = 0; i < 4; ++i) {
        // Marks are 14 wide and start 34 apart, inset by 1 to leave room for the outline. The last
        // one spans 103 to 117, and half of the 1.5 pen takes it to 117.75, just inside the 118
        // width of sizeHint(). A change to the size, step or pen has to be matched there.
        const QRectF mark(i * 34 + 1, 1, 14, 14);
        const bool isFilled = i < filled_;
        const QColor fill = wrong_ ? red : AppTheme::color(AppTheme::accent);
        // In the wrong state the outlines of empty marks turn red as well. Otherwise, with two
        // digits entered, marks 0 and 1 are filled in the accent colour and marks 2 and 3 are
        // hollow with the border colour.
        const QColor outline = wrong_ ? red : (isFilled ? fill : AppTheme::color(AppTheme::border));
        painter.setPen(QPen(outline, 1.5));
        painter.setBrush(isFilled ? QBrush(fill) : Qt::NoBrush);
        painter.drawEllipse(mark);
    }
}

// --- Screen ----------------------------------------------------------------------------------

LoginScreen::LoginScreen(AppState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("loginScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The page stretches to the viewport, which lets the stretches around the column centre it; in
    // a window too low for the content the page scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area, its viewport and the page are made transparent so that the background
    // filled in paintEvent() shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);

    auto* page = new QWidget;
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(24, 32, 24, 32);
    auto* body = new QWidget(page);
    body->setFixedWidth(kColumnWidth);
    pageRow->addStretch();
    pageRow->addWidget(body);
    pageRow->addStretch();
    auto* bodyColumn = column(body, 0);
    bodyColumn->addStretch();

    // The product header, the same in every view.
    bodyColumn->addWidget(productTile(56, body), 0, Qt::AlignHCenter);
    bodyColumn->addSpacing(12);
    bodyColumn->addWidget(new AppLabel(QStringLiteral("Tolmaro"), AppTheme::serif(600, 30), body), 0,
                          Qt::AlignHCenter);
    bodyColumn->addSpacing(4);
    bodyColumn->addWidget(new AppLabel(QStringLiteral("Касса и учёт для вашего заведения"), mutedSmall(), body), 0,
                          Qt::AlignHCenter);
    bodyColumn->addSpacing(28);

    views_ = new QStackedWidget(body);
    loginView_ = buildLoginView();
    pinView_ = buildPinView();
    registerView_ = buildRegisterView();
    staffView_ = buildStaffView();
    for (QWidget* view : {loginView_, pinView_, registerView_, staffView_})
        views_->addWidget(view);
    bodyColumn->addWidget(views_);
    bodyColumn->addStretch();
    // The page is handed over after its layout is complete, as QScrollArea requires for the
    // content to be shown and sized. From here the scroll area owns it.
    scroll->setWidget(page);

    // The PIN view opens at once only where a venue is known and someone has a PIN.
    if (canUsePin())
        view_ = QStringLiteral("pin");
    // Connected after the choice of the first view: later state changes update the widgets but do
    // not move the user to another view. The refresh that follows needs the widgets of all four
    // views, so it must stay after the build calls.
    connect(&state_, &AppState::changed, this, &LoginScreen::refresh);
    refresh();
}

// True when a venue is bound, nobody is signed in yet and at least one employee has a PIN. An
// empty employee list gives false. It decides both the opening view and whether the PIN button is
// visible.
bool LoginScreen::canUsePin() const
{
    if (state_.currentEmployee || !state_.cafeId)
        return false;
    for (const Employee& employee : state_.employees)
        if (employee.hasPin())
            return true;
    return false;
}

QWidget* LoginScreen::eyeButton(LabeledField* field)
{
    auto* eye = new IconButton(Icons::visibilityOff, {}, AppTheme::color(AppTheme::muted));
    // The name is derived from the field's, "passField" giving "passFieldEye", so the field must
    // have its object name before this is called.
    eye->setObjectName(field->objectName() + QStringLiteral("Eye"));
    eye->setOnTap([field, eye] {
        // The icon is chosen after the switch, from the field's new state: crossed out while the
        // text is hidden. The button starts with the crossed-out icon, so it suits only fields
        // that are created obscured.
        field->setObscure(!field->isObscure());
        eye->setIconCode(field->isObscure() ? Icons::visibilityOff : Icons::visibility);
    });
    return eye;
}

QWidget* LoginScreen::buildLoginView()
{
    auto* view = new QWidget;
    auto* layout = column(view);
    email_ = new LabeledField(QStringLiteral("Логин (e-mail)"),
                              LabeledField::Options{.hint = kSampleEmail, .keyboard = LabeledField::Keyboard::Email},
                              view);
    email_->setObjectName(QStringLiteral("emailField"));
    layout->addWidget(email_);
    pass_ = new LabeledField(QStringLiteral("Пароль"), LabeledField::Options{.hint = QStringLiteral("••••••"), .obscure = true},
                             view);
    pass_->setObjectName(QStringLiteral("passField"));
    pass_->setSuffix(eyeButton(pass_));
    // Submitting the password field takes the same path as the button, but is not held back by the
    // button's loading state; doLogin() therefore tests for a running sign-in itself.
    connect(pass_, &LabeledField::submitted, this, [this] { doLogin(); });
    layout->addWidget(pass_);

    auto* forgot = new TextButton(QStringLiteral("Забыли пароль?"), [this] { forgotPassword(); },
                                  AppTheme::color(AppTheme::accentText), view);
    forgot->setObjectName(QStringLiteral("forgotLink"));
    layout->addWidget(forgot, 0, Qt::AlignRight);

    errorBox_ = new QWidget(view);
    errorBox_->setObjectName(QStringLiteral("errorBox"));
    errorBox_->setAttribute(Qt::WA_StyledBackground, true);
    // The selector goes by object name, which keeps the background and rounding off the icon and
    // text inside the box.
    errorBox_->setStyleSheet(QStringLiteral("#errorBox { background: %1; border-radius: 12px; }")
                                 .arg(AppTheme::color(AppTheme::dangerBg).name()));
    auto* errorRow = new QHBoxLayout(errorBox_);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->setSpacing(10);
    errorRow->addWidget(new IconLabel(Icons::error, 18, AppTheme::color(AppTheme::danger), errorBox_), 0, Qt::AlignTop);
    errorText_ = new AppLabel({}, AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::danger)}), errorBox_);
    errorText_->setWordWrap(true);
    errorRow->addWidget(errorText_, 1);
    layout->addWidget(errorBox_);

    loginButton_ = new PrimaryButton(QStringLiteral("Войти"), [this] { doLogin(); }, view);
    loginButton_->setObjectName(QStringLiteral("loginButton"));
    loginButton_->setIconCode(Icons::login);
    loginButton_->setColor(AppTheme::color(AppTheme::accent));
    loginButton_->setFullWidth(true);
    layout->addWidget(loginButton_);

    pinButton_ = new SecondaryButton(QStringLiteral("Войти по PIN"), [this] { setView(QStringLiteral("pin")); }, view);
    pinButton_->setObjectName(QStringLiteral("pinButton"));
    pinButton_->setIconCode(Icons::dialpad);
    pinButton_->setFullWidth(true);
    layout->addWidget(pinButton_);

    // Created without an action, like the registration link and the two return buttons in the
    // other views. refresh() gives them one, and takes it away while a sign-in runs.
    staffButton_ = new SecondaryButton(QStringLiteral("Я сотрудник — войти по коду"), {}, view);
    staffButton_->setObjectName(QStringLiteral("staffButton"));
    staffButton_->setIconCode(Icons::badge);
    staffButton_->setFullWidth(true);
    layout->addWidget(staffButton_);

    auto* signUpRow = new QWidget(view);
    auto* signUp = new QHBoxLayout(signUpRow);
    signUp->setContentsMargins(0, 0, 0, 0);
    signUp->setSpacing(0);
    signUp->addStretch();
    signUp->addWidget(new AppLabel(QStringLiteral("Нет аккаунта? "), mutedSmall(), signUpRow));
    registerLink_ = new TextButton(QStringLiteral("Регистрация"), {}, AppTheme::color(AppTheme::accentText), signUpRow);
    registerLink_->setObjectName(QStringLiteral("registerLink"));
    registerLink_->setBold(true);
    signUp->addWidget(registerLink_);
    signUp->addStretch();
    layout->addWidget(signUpRow);
    return view;
}

QWidget* LoginScreen::buildPinView()
{
    auto* view = new QWidget;
    auto* layout = column(view, 0);
    layout->addWidget(new AppLabel(QStringLiteral("Введите PIN-код"), AppTheme::serif(600, 22), view), 0, Qt::AlignHCenter);
    venueName_ = new AppLabel({}, mutedSmall(), view);
    layout->addSpacing(4);
    layout->addWidget(venueName_, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    marks_ = new PinMarks(view);
    layout->addWidget(marks_, 0, Qt::AlignHCenter);
    pinErrorText_ = new AppLabel({}, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::danger)}), view);
    pinErrorText_->setObjectName(QStringLiteral("pinErrorText"));
    // The height stays fixed when the text is empty, so the keypad does not jump as the error
    // appears and goes.
    pinErrorText_->setFixedHeight(28);
    pinErrorText_->setAlignment(Qt::AlignCenter);
    layout->addWidget(pinErrorText_);

    auto* keypad = new QWidget(view);
    auto* grid = new QGridLayout(keypad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const auto key = [this, keypad](int digit) {
        auto* button = new SecondaryButton(QString::number(digit), [this, digit] { pressPin(digit); }, keypad);
        button->setObjectName(QStringLiteral("pinKey%1").arg(digit));
        button->setFixedSize(76, 56);
        return button;
    };
    for (int digit = 1; digit <= 9; ++digit)
        grid->addWidget(key(digit), (digit - 1) / 3, (digit - 1) % 3);
    grid->addWidget(key(0), 3, 1);
    auto* backspace = new IconButton(kBackspaceIcon, [this] { deletePin(); }, AppTheme::color(AppTheme::ink), keypad);
    backspace->setObjectName(QStringLiteral("pinBackspace"));
    grid->addWidget(backspace, 3, 2, Qt::AlignCenter);
    layout->addWidget(keypad, 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    auto* back = new SecondaryButton(QStringLiteral("Войти по e-mail"), [this] {
        // Cleared before the switch, because setView() refreshes the marks from these members. An
        // emptied PIN also makes a check still waiting in submitPin() give up, since it no longer
        // finds four digits.
        pin_.clear();
        pinError_ = false;
        setView(QStringLiteral("login"));
    }, view);
    back->setObjectName(QStringLiteral("emailLoginButton"));
    layout->addWidget(back, 0, Qt::AlignHCenter);
    return view;
}

QWidget* LoginScreen::buildRegisterView()
{
    auto* view = new QWidget;
    auto* layout = column(view);
    // Creates a field, names it and appends it to the column, so the order of the calls below is
    // the order on screen.
    const auto field = [view, layout](const QString& name, const QString& caption, LabeledField::Options options) {
        auto* made = new LabeledField(caption, options, view);
        made->setObjectName(name);
        layout->addWidget(made);
        return made;
    };
    regCafe_ = field(QStringLiteral("regCafeField"), QStringLiteral("Название заведения *"),
                     {.hint = QStringLiteral("Например: Кофейня «Самса»")});
    regOwner_ = field(QStringLiteral("regOwnerField"), QStringLiteral("Имя владельца *"), {.hint = QStringLiteral("Ваше имя")});
    regEmail_ = field(QStringLiteral("regEmailField"), QStringLiteral("E-mail *"),
                      {.hint = kSampleEmail, .keyboard = LabeledField::Keyboard::Email});
    regPass_ = field(QStringLiteral("regPassField"), QStringLiteral("Пароль *"),
                     {.hint = QStringLiteral("Минимум 6 символов"), .obscure = true});
    regPass_->setSuffix(eyeButton(regPass_));
    regPin_ = field(QStringLiteral("regPinField"), QStringLiteral("PIN для кассы · 4 цифры"),
                    {.hint = QStringLiteral("Например: 6185"), .keyboard = LabeledField::Keyboard::Number});

    registerButton_ = new PrimaryButton(QStringLiteral("Зарегистрироваться"), [this] { doRegister(); }, view);
    registerButton_->setObjectName(QStringLiteral("registerButton"));
    registerButton_->setIconCode(Icons::personAdd);
    registerButton_->setFullWidth(true);
    layout->addWidget(registerButton_);
    haveAccountButton_ = new SecondaryButton(QStringLiteral("‹ У меня уже есть аккаунт"), {}, view);
    haveAccountButton_->setObjectName(QStringLiteral("haveAccountButton"));
    layout->addWidget(haveAccountButton_, 0, Qt::AlignHCenter);
    return view;
}

QWidget* LoginScreen::buildStaffView()
{
    auto* view = new QWidget;
    auto* layout = column(view);
    layout->addWidget(new AppLabel(QStringLiteral("Вход для сотрудников"), AppTheme::serif(600, 22), view), 0,
                      Qt::AlignHCenter);
    auto* note = new AppLabel(QStringLiteral("Логин, пароль и код заведения выдаёт владелец\n(Ещё → Сотрудники)"),
                              mutedSmall(), view);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    staffLogin_ = new LabeledField(QStringLiteral("Логин"), LabeledField::Options{.hint = QStringLiteral("например: aziz")}, view);
    staffLogin_->setObjectName(QStringLiteral("staffLoginField"));
    layout->addWidget(staffLogin_);
    staffCode_ = new LabeledField(
        QStringLiteral("Код заведения (6 цифр)"),
        LabeledField::Options{.hint = QStringLiteral("123456"),
                              .keyboard = LabeledField::Keyboard::Number,
                              .validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")))},
        view);
    staffCode_->setObjectName(QStringLiteral("staffCodeField"));
    layout->addWidget(staffCode_);
    staffPass_ = new LabeledField(QStringLiteral("Пароль"), LabeledField::Options{.obscure = true}, view);
    staffPass_->setObjectName(QStringLiteral("staffPassField"));
    staffPass_->setSuffix(eyeButton(staffPass_));
    layout->addWidget(staffPass_);
    staffLoginButton_ = new PrimaryButton(QStringLiteral("Войти"), [this] { doStaffLogin(); }, view);
    staffLoginButton_->setObjectName(QStringLiteral("staffLoginButton"));
    staffLoginButton_->setIconCode(Icons::login);
    staffLoginButton_->setFullWidth(true);
    layout->addWidget(staffLoginButton_);
    ownerLoginButton_ = new SecondaryButton(QStringLiteral("‹ Вход для владельца"), {}, view);
    ownerLoginButton_->setObjectName(QStringLiteral("ownerLoginButton"));
    layout->addWidget(ownerLoginButton_, 0, Qt::AlignHCenter);
    return view;
}

// Changes the view only; typed text and entered PIN digits stay as they are. A caller that wants
// them gone clears them first, as the PIN view's return button does.
void LoginScreen::setView(const QString& view)
{
    view_ = view;
    refresh();
}

// Brings the widgets of all four views up to date, hidden ones included, so a view is already
// correct when it is switched to. It reads the state and this screen's members without changing
// either, which makes repeated calls harmless.
void LoginScreen::refresh()
{
    const bool busy = state_.authBusy;
    const auto toLogin = [this] { setView(QStringLiteral("login")); };

    // Login view.
    errorBox_->setVisible(state_.authError.has_value() && !busy);
    errorText_->setText(state_.authError.value_or(QString()));
    loginButton_->setLoading(busy);
    pinButton_->setVisible(canUsePin());
    // An empty function removes the action while a sign-in or registration runs, so the user
    // cannot leave for another view through these buttons.
    staffButton_->setOnTap(busy ? std::function<void()>() : [this] { setView(QStringLiteral("staff")); });
    registerLink_->setOnTap(busy ? std::function<void()>() : [this] { setView(QStringLiteral("register")); });

    // PIN view.
    venueName_->setText(state_.cafeInfo.value(QStringLiteral("name")).toString());
    // A venue without a name gives an empty text, and the label is hidden.
    venueName_->setVisible(!venueName_->text().isEmpty());
    marks_->setState(int(pin_.size()), pinError_);
    pinErrorText_->setText(pinError_ ? QStringLiteral("Неверный PIN") : QString());

    // Registration and staff views.
    registerButton_->setLoading(busy);
    haveAccountButton_->setOnTap(busy ? std::function<void()>() : toLogin);
    staffLoginButton_->setLoading(busy);
    ownerLoginButton_->setOnTap(busy ? std::function<void()>() : toLogin);

    // A name other than the three tested here falls through to the e-mail view.
    QWidget* shown = view_ == QLatin1String("pin")        ? pinView_
                     : view_ == QLatin1String("register") ? registerView_
                     : view_ == QLatin1String("staff")    ? staffView_
                                                          : loginView_;
    views_->setCurrentWidget(shown);
}

void LoginScreen::err(const QString& text)
{
    showToast(this, text, ToastStyle::danger(Icons::error));
}

// --- Actions ---------------------------------------------------------------------------------

QCoro::Task<void> LoginScreen::doLogin()
{
    qDebug().noquote() << "LOGIN-TRACE: tugma bosildi";
    dropFocus();
    const QString email = email_->text();
    const QString password = pass_->text();
    qDebug().noquote() << "LOGIN-TRACE: authBusy=" + QString(state_.authBusy ? "true" : "false") +
                              " email=" + email.trimmed();
    if (state_.authBusy) {
        err(QStringLiteral("Вход уже выполняется, подождите…"));
        co_return;
    }
    // The checks run from top to bottom and stop at the first failure, so one attempt shows one
    // message. Nothing is sent to the state until all have passed.
    if (email.trimmed().isEmpty()) {
        err(QStringLiteral("Введите e-mail"));
        co_return;
    }
    if (!looksLikeEmail(email.trimmed())) {
        err(QStringLiteral("Неверный формат e-mail"));
        co_return;
    }
    if (password.isEmpty()) {
        err(QStringLiteral("Введите пароль"));
        co_return;
    }
    // A successful sign-in makes the gate replace this screen, possibly before the coroutine
    // resumes. The guarded pointer tells whether the screen is still there, and the local
    // reference reaches the state without going through the deleted object. This relies on the
    // state outliving the screens.
    QPointer<LoginScreen> self(this);
    AppState& state = state_;
    const auto name = co_await state.loginByEmail(email, password);
    // An empty result means failure; the reason is read from the state, with a general text if it
    // left none. Success needs no action here, because the gate changes the screen.
    if (!name && self)
        err(state.authError.value_or(QStringLiteral("Ошибка входа")));
}

QCoro::Task<void> LoginScreen::doStaffLogin()
{
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    dropFocus();
    // A second attempt is dropped without a message, unlike in doLogin().
    if (state_.authBusy)
        co_return;
    const QString login = staffLogin_->text();
    const QString code = staffCode_->text();
    const QString password = staffPass_->text();
    if (login.trimmed().isEmpty()) {
        err(QStringLiteral("Введите логин"));
        co_return;
    }
    // The field also lets shorter codes through, so "12345" is stopped here while "123456" passes.
    if (!sixDigits.match(code.trimmed()).hasMatch()) {
        err(QStringLiteral("Код заведения — 6 цифр"));
        co_return;
    }
    if (password.isEmpty()) {
        err(QStringLiteral("Введите пароль"));
        co_return;
    }
    QPointer<LoginScreen> self(this);
    AppState& state = state_;
    const auto name = co_await state.loginByStaffCode(login, code, password);
    if (!name && self)
        err(state.authError.value_or(QStringLiteral("Ошибка входа")));
}

QCoro::Task<void> LoginScreen::doRegister()
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    dropFocus();
    if (state_.authBusy)
        co_return;
    const QString cafe = regCafe_->text().trimmed();
    const QString owner = regOwner_->text().trimmed();
    const QString email = regEmail_->text().trimmed();
    // The password is taken as typed, unlike the trimmed fields around it, so spaces at its ends
    // count towards the six characters and are passed on.
    const QString password = regPass_->text();
    const QString pin = regPin_->text().trimmed();
    if (cafe.isEmpty()) {
        err(QStringLiteral("Укажите название заведения"));
        co_return;
    }
    if (owner.isEmpty()) {
        err(QStringLiteral("Укажите имя владельца"));
        co_return;
    }
    if (!looksLikeEmail(email)) {
        err(QStringLiteral("Неверный формат e-mail"));
        co_return;
    }
    if (password.size() < 6) {
        err(QStringLiteral("Пароль — минимум 6 символов"));
        co_return;
    }
    // The PIN is required here although its caption has no asterisk. The four digits match the PIN
    // view, which submits as soon as the fourth is pressed.
    if (!fourDigits.match(pin).hasMatch()) {
        err(QStringLiteral("PIN — ровно 4 цифры"));
        co_return;
    }
    QPointer<LoginScreen> self(this);
    AppState& state = state_;
    const auto name = co_await state.registerCafe(cafe, email, owner, password, pin);
    // If the screen is gone by now, neither the error nor the notice is shown, as the toast needs
    // it as its parent.
    if (!self)
        co_return;
    if (!name) {
        err(state.authError.value_or(QStringLiteral("Ошибка регистрации")));
        co_return;
    }
    // Only a mail that really went out is announced.
    QString notice;
    // The sent flag is tested first. Asking the service whether it sends mail at all then only
    // separates the two unsent cases: a register that works without a cloud project, and a mail
    // that should have gone out but did not.
    if (state.verificationMailSent)
        notice = QStringLiteral("Аккаунт создан. Подтвердите e-mail: письмо отправлено на ") + email;
    else if (!state.auth().sendsEmail())
        notice = QStringLiteral("Аккаунт создан. Эта касса работает без облачного проекта: письмо для "
                                "подтверждения e-mail не отправляется.");
    else
        notice = QStringLiteral("Аккаунт создан, но письмо для подтверждения e-mail не отправлено.");
    showToast(this, notice,
              ToastStyle{AppTheme::color(AppTheme::tile), AppTheme::color(AppTheme::accent), Icons::markEmailRead});
}

QCoro::Task<void> LoginScreen::forgotPassword()
{
    // Taken before the dialog opens, since the state may change and the gate may replace this
    // screen while the user is still typing.
    QPointer<LoginScreen> self(this);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("resetDialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 22, 24, 14);
    layout->setSpacing(12);
    layout->addWidget(new AppLabel(QStringLiteral("Восстановление пароля"), AppTheme::serif(600, 20), content));
    auto* text = new AppLabel(QStringLiteral("Отправим ссылку для сброса пароля на ваш e-mail."), mutedSmall(), content);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* field = new LabeledField(QStringLiteral("E-mail"),
                                   LabeledField::Options{.hint = kSampleEmail, .keyboard = LabeledField::Keyboard::Email},
                                   content);
    field->setObjectName(QStringLiteral("resetEmailField"));
    // Carries over what was typed in the sign-in view, so the address need not be entered twice.
    field->setText(email_->text().trimmed());
    layout->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new TextButton(QStringLiteral("Отмена"), [content] { ModalRoute::closeFrom(content); },
                                  AppTheme::color(AppTheme::accentText), content);
    // Closes with the trimmed address as the result, while the cancel button closes with none. An
    // empty field still yields a valid result, so it is reported below as a wrong format and not
    // taken for a cancel.
    auto* send = new TextButton(QStringLiteral("Отправить"),
                                [content, field] { ModalRoute::closeFrom(content, field->text().trimmed()); },
                                AppTheme::color(AppTheme::accentText), content);
    send->setObjectName(QStringLiteral("resetSendButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    layout->addLayout(buttons);

    const QVariant result = co_await showAppDialog(this, content, DialogOptions{.maxWidth = 420});
    // No valid result means the dialog was closed without sending, which ends quietly.
    if (!self || !result.isValid())
        co_return;
    const QString address = result.toString();
    if (!looksLikeEmail(address)) {
        err(QStringLiteral("Неверный формат e-mail"));
        co_return;
    }
    AppState& state = state_;
    const auto failure = co_await state.resetPassword(address);
    if (!self)
        co_return;
    // The logic is the reverse of the sign-in calls: here a value is the error text, and an empty
    // result means success.
    if (failure)
        err(*failure);
    else
        showToast(this, QStringLiteral("Письмо отправлено на ") + address, ToastStyle::success(Icons::markEmailRead));
}

void LoginScreen::pressPin(int digit)
{
    // Digits are ignored while the wrong-PIN state shows, and a fifth is dropped while the check
    // of the first four is pending. This keeps pin_ at four digits or fewer, which the marks rely
    // on.
    if (pinError_ || pin_.size() >= 4)
        return;
    pin_ += QString::number(digit);
    refresh();
    // The returned task is dropped, but QCoro lets the coroutine run on to its end. The marks were
    // refreshed first, so the fourth one can be painted during the wait.
    if (pin_.size() == 4)
        submitPin();
}

void LoginScreen::deletePin()
{
    if (pin_.isEmpty())
        return;
    pin_.chop(1);
    refresh();
}

QCoro::Task<void> LoginScreen::submitPin()
{
    QPointer<LoginScreen> self(this);
    // Copied because the member dies with the screen, or may be replaced through setSleeper(),
    // while a wait is running.
    Sleeper sleep = sleep_;
    co_await sleep(std::chrono::milliseconds(150));
    // Backspace still works during the wait: with 6185 cut to 618 the size is 3, and the check is
    // abandoned until a fourth digit is pressed again.
    if (!self || pin_.size() != 4)
        co_return;
    if (state_.loginByPin(pin_))
        co_return;  // the gate takes over
    // Tested again because the login attempt ran code of the state, and the lines below write to
    // members.
    if (!self)
        co_return;
    pinError_ = true;
    refresh();
    co_await sleep(std::chrono::milliseconds(600));
    if (!self)
        co_return;
    // Both are reset together before the refresh. From here pressPin() accepts digits again, and
    // the marks are empty for the next attempt.
    pin_.clear();
    pinError_ = false;
    refresh();
}

void LoginScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}
