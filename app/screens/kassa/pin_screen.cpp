/*
 * Turns typed digits into a cashier login and slows down repeated wrong PINs. A digit from the
 * keypad or the keyboard goes through PinScreen::pressDigit to PinEntry::press; the fourth one
 * schedules PinScreen::submit, which asks KassaController::tryLogin and then shakes the dots or
 * counts down a lock. The failure count and the lock end sit in one PinLockout shared by the PIN
 * screens of the run, and submit writes them to the device preferences after each counted attempt.
 * The current time is passed in as `now` from AppState, so lock, countdown and restore follow one
 * clock. Delays run through a replaceable scheduler.
 */
#include "app/screens/kassa/pin_screen.h"

#include "app/register/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/state/app_state.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

constexpr Icons::Icon kKeyboardIcon = 0xe312;
// PinDots spells out the width of four dots itself, so a change here needs a change there too.
constexpr int kPinLength = 4;
// The lock-out in the device preferences.
const QString kLockoutKey = QStringLiteral("kassa.pinLockout");

}  // namespace

// --- Lock-out -------------------------------------------------------------------------------------

PinLockout& PinLockout::shared()
{
    // Built on the first call and kept to the end of the run, so a new screen continues the count
    // of the previous one.
    static PinLockout lockout;
    return lockout;
}

bool PinLockout::isLocked(const QDateTime& now) const
{
    // The end itself is outside the lock: at exactly lockEnd digits are accepted again. An expired
    // lockEnd may stay set, so its presence alone does not mean locked.
    return lockEnd && now < *lockEnd;
}

qint64 PinLockout::secondsLeft(const QDateTime& now) const
{
    if (!isLocked(now))
        return 0;
    // Whole seconds rounded up: a fresh 5 s lock reads 5, its last second reads 1, 0 never shows.
    return (now.msecsTo(*lockEnd) + 999) / 1000;
}

qint64 PinLockout::lockSecondsAfter(int failures)
{
    if (failures < 5)
        return 0;
    // The shift is capped before it is applied, so a huge count cannot overflow. The 5th failure
    // gives 5 s, the 6th 10, the 7th 20, the 10th 160; the 11th would give 5 << 6 = 320 and is cut
    // to 300.
    return std::min<qint64>(5LL << std::min(failures - 5, 6), 300);
}

qint64 PinLockout::recordFailure(const QDateTime& now)
{
    // The end of a lock does not reset the count, only a success does. One wrong PIN after a
    // served 5 s lock is therefore the 6th failure and locks for 10 s at once.
    ++failures;
    const qint64 seconds = lockSecondsAfter(failures);
    if (seconds > 0)
        lockEnd = now.addSecs(seconds);
    return seconds;
}

void PinLockout::recordSuccess()
{
    failures = 0;
    lockEnd.reset();
}

QVariantMap PinLockout::stored() const
{
    QVariantMap map{{QStringLiteral("failures"), failures}};
    // Stored as an absolute time, so the lock keeps running out while the program is closed.
    // Without a lock the key is left out, which restore reads as no lock.
    if (lockEnd)
        map.insert(QStringLiteral("lockEnd"), lockEnd->toMSecsSinceEpoch());
    return map;
}

void PinLockout::restore(const QVariantMap& map, const QDateTime& now)
{
    // Set even when the map is empty, so a later screen does not read the preferences again over
    // the state in memory.
    restored = true;
    // A missing or unreadable count becomes 0, and a negative one is raised to 0.
    failures = std::max(0, map.value(QStringLiteral("failures")).toInt());
    lockEnd.reset();
    bool ok = false;
    const qint64 end = map.value(QStringLiteral("lockEnd")).toLongLong(&ok);
    // A count of 1000 simply yields the longest lock, 300 s. A stored end one hour ahead of `now`
    // thus becomes `now` plus five minutes, while an end already past is kept and has no effect.
    if (ok && map.contains(QStringLiteral("lockEnd")))
        lockEnd = std::min(QDateTime::fromMSecsSinceEpoch(end), now.addSecs(lockSecondsAfter(1000)));
}

// --- Entry ----------------------------------------------------------------------------------------

PinEntry::Press PinEntry::press(QChar digit, const QDateTime& now)
{
    // The digits of a rejected PIN stay in the entry until endError, so new ones must be refused
    // until then or they would be wiped with the old.
    if (_error || _lockout.isLocked(now) || _entered.size() >= kPinLength || digit < QLatin1Char('0') ||
        digit > QLatin1Char('9'))
        return Press::Ignored;
    _entered.append(digit);
    return _entered.size() == kPinLength ? Press::Complete : Press::Added;
}

void PinEntry::del()
{
    if (!_entered.isEmpty())
        _entered.chop(1);
}

PinEntry::Outcome PinEntry::submit(const QDateTime& now,
                                   const std::function<std::optional<QString>(const QString&)>& tryLogin)
{
    // Tested before tryLogin, so a PIN completed during a lock is never compared and its result
    // cannot leak through.
    if (_lockout.isLocked(now)) {
        _entered.clear();
        return Outcome::Locked;
    }
    // Any value means a match; what it holds is not used here.
    if (tryLogin(_entered)) {
        _lockout.recordSuccess();
        return Outcome::Success;
    }
    _lockout.recordFailure(now);
    // The digits are kept on purpose: the dots stay filled and red until endError clears both
    // together.
    _error = true;
    return Outcome::Failure;
}

void PinEntry::endError()
{
    _entered.clear();
    _error = false;
}

qreal pinShakeOffset(qreal t)
{
    // The swing shrinks linearly while the side flips every eighth of the run: t = 0 gives +8, t =
    // 0.2 gives floor(1.6) = 1 and so −6.4, t = 0.25 gives +6. At t = 1 the offset is 0, so the
    // dots come to rest in the middle.
    const qreal magnitude = (1 - t) * 8;
    return int(std::floor(8 * t)) % 2 == 1 ? -magnitude : magnitude;
}

PinScheduler timerPinScheduler()
{
    return [](std::chrono::milliseconds delay, QObject* owner, std::function<void()> action) {
        // With `owner` as the context object, Qt drops the call once the owner is destroyed; that
        // is why the actions may capture a bare `this`.
        QTimer::singleShot(delay, owner, std::move(action));
    };
}

// --- Widgets --------------------------------------------------------------------------------------

// The four dots: filled up to the number of digits typed, red while the error flag is on, moved
// sideways by the shake.
class PinDots : public QWidget {
public:
    // 124 px wide: the dots span x = 15 to 109, leaving 15 px on both sides, enough for the 8 px
    // shake without clipping.
    explicit PinDots(QWidget* parent) : QWidget(parent) { setFixedSize(4 * 27 + 16, 24); }

    void set(int filled, bool error, qreal shakeT)
    {
        _filled = filled;
        _error = error;
        _shakeT = shakeT;
        update();
    }
    int filled() const { return _filled; }
    bool error() const { return _error; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Outside the error time the shake value is ignored, whatever the animation last left in
        // it.
        const qreal shift = _error ? pinShakeOffset(_shakeT) : 0;
        const QColor accent = AppTheme::color(_error ? AppTheme::danger : AppTheme::accent);
        const QColor ring = _error ? accent : AppTheme::color(AppTheme::border);
        for (int i = 0; i < kPinLength; ++i) {
            const bool on = i < _filled;
            const QRectF dot(8 + 7 + i * 27 + shift, 5.5, 13, 13);
            painter.setPen(QPen(on ? accent : ring, 1.5));
            painter.setBrush(on ? accent : QColor(Qt::transparent));
            painter.drawEllipse(dot);
        }
    }

private:
    int _filled = 0;
    bool _error = false;
    qreal _shakeT = 0;
};

namespace {

// The brand tile: the first letter of the product name, white on the accent colour.
class BrandTile : public QWidget {
public:
    explicit BrandTile(QWidget* parent) : QWidget(parent) { setFixedSize(62, 62); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::color(AppTheme::accent));
        painter.drawRoundedRect(rect(), 18, 18);
        painter.setPen(AppTheme::color(AppTheme::white));
        painter.setFont(AppTheme::serifFont(30, 700));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("T"));
    }
};

HoverBox* keypadKey(const QString& label, qreal size, std::function<void()> onTap)
{
    auto* key = textBox(label, AppTheme::sans({.size = size, .weight = 500}),
                        {.hoverFill = AppTheme::color(AppTheme::tile), .radius = 14}, std::move(onTap));
    key->setFixedSize(72, 58);
    return key;
}

}  // namespace

// Builds the page, then connects the signals, restores the lock and refreshes last, because
// refresh reads the labels, the dots and the shake animation. Without a scheduler the timer-based
// one is used.
PinScreen::PinScreen(KassaController& controller, QWidget* parent, PinScheduler scheduler)
    : QWidget(parent), _controller(&controller), _schedule(scheduler ? std::move(scheduler) : timerPinScheduler())
{
    setObjectName(QStringLiteral("pinScreen"));
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 16);
    outer->addStretch(1);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new BrandTile(this), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* brand = new AppLabel(QStringLiteral("Tolmaro"), AppTheme::serif(700, 24), this);
    column->addWidget(brand, 0, Qt::AlignHCenter);
    column->addSpacing(26);
    _dots = new PinDots(this);
    _dots->setObjectName(QStringLiteral("pinDots"));
    column->addWidget(_dots, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    _lockLine = new AppLabel({}, AppTheme::sans({.size = 13.5, .weight = 500, .color = AppTheme::color(AppTheme::danger)}), this);
    _lockLine->setObjectName(QStringLiteral("pinLockLine"));
    _lockLine->setAlignment(Qt::AlignCenter);
    column->addWidget(_lockLine, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    auto* keypad = new QGridLayout;
    keypad->setSpacing(10);
    for (int digit = 1; digit <= 9; ++digit) {
        const QChar c = QChar('0' + digit);
        // Digits fill the grid row by row: 8 lands in row 7 / 3 = 2, column 7 % 3 = 1. The bottom
        // row is left for delete, 0 and the keyboard key.
        keypad->addWidget(keypadKey(QString(c), 24, [this, c] { pressDigit(c); }), (digit - 1) / 3, (digit - 1) % 3);
    }
    keypad->addWidget(keypadKey(QStringLiteral("Удалить"), 13, [this] { deleteDigit(); }), 3, 0);
    keypad->addWidget(keypadKey(QStringLiteral("0"), 24, [this] { pressDigit(QLatin1Char('0')); }), 3, 1);
    auto* keyboard = new HoverBox({.hoverFill = AppTheme::color(AppTheme::tile), .radius = 14}, [this] {
        showToast(this, QStringLiteral("Внешняя клавиатура не подключена"), ToastStyle::neutral(kKeyboardIcon));
    });
    keyboard->setAccessibleName(QStringLiteral("Клавиатура"));
    keyboard->setFixedSize(72, 58);
    auto* keyboardLayout = new QHBoxLayout(keyboard);
    keyboardLayout->setContentsMargins(0, 0, 0, 0);
    auto* keyboardIcon = new IconLabel(kKeyboardIcon, 24, AppTheme::color(AppTheme::muted), keyboard);
    keyboardIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    keyboardLayout->addWidget(keyboardIcon, 0, Qt::AlignCenter);
    keypad->addWidget(keyboard, 3, 2);
    column->addLayout(keypad);
    column->setAlignment(keypad, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* logout = new TextButton(QStringLiteral("Сменить аккаунт"), [this] { confirmLogout(); },
                                  AppTheme::color(AppTheme::muted), this);
    column->addWidget(logout, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);

    _venue = new AppLabel({}, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::faint)}), this);
    _venue->setObjectName(QStringLiteral("pinVenue"));
    _venue->setAlignment(Qt::AlignCenter);
    outer->addWidget(_venue, 0, Qt::AlignHCenter);

    _shake = new QVariantAnimation(this);
    _shake->setStartValue(0.0);
    _shake->setEndValue(1.0);
    _shake->setDuration(400);
    // Each animation step goes through refresh, which hands the current shake value to the dots.
    connect(_shake, &QVariantAnimation::valueChanged, this, [this] { refresh(); });

    connect(&controller, &KassaController::changed, this, &PinScreen::refresh);
    connect(&controller.app(), &AppState::changed, this, &PinScreen::refresh);
    // A lock from before a restart still holds, and one that runs shows its countdown at once.
    AppState& app = controller.app();
    // _entry uses the same shared lock-out by default, so the check below already sees the
    // restored lock.
    if (!PinLockout::shared().restored)
        PinLockout::shared().restore(app.devicePreference(kLockoutKey).toMap(), app.now());
    if (_entry.lockout().isLocked(app.now()))
        startLockTicker();
    refresh();
}

PinScreen::~PinScreen()
{
    ++_tickerGeneration;  // a tick still scheduled finds its generation gone
}

QString PinScreen::lockText() const
{
    if (!_controller)
        return {};
    const QDateTime now = _controller->app().now();
    if (!_entry.lockout().isLocked(now))
        return {};
    return QStringLiteral("Слишком много попыток. Подождите %1 с").arg(_entry.lockout().secondsLeft(now));
}

void PinScreen::refresh()
{
    if (!_controller)
        return;
    // The one place where state reaches the widgets; every change to the entry or the lock has to
    // be followed by a call to it.
    _dots->set(int(_entry.entered().size()), _entry.error(), _shake->currentValue().toReal());
    const QString lock = lockText();
    _lockLine->setText(lock);
    _lockLine->setVisible(!lock.isEmpty());
    _venue->setText(_controller->app().cafeInfo.value(QStringLiteral("name")).toString());
}

void PinScreen::pressDigit(QChar digit)
{
    if (!_controller)
        return;
    const PinEntry::Press press = _entry.press(digit, _controller->app().now());
    // Shown before the check is scheduled, so the fourth dot is visible during the 180 ms before
    // submit.
    refresh();
    if (press == PinEntry::Press::Complete)
        _schedule(kSubmitDelay, this, [this] { submit(); });
}

void PinScreen::deleteDigit()
{
    _entry.del();
    refresh();
}

void PinScreen::submit()
{
    if (!_controller)
        return;
    QPointer<PinScreen> self(this);
    KassaController* controller = _controller;
    AppState& app = controller->app();
    const PinEntry::Outcome outcome = _entry.submit(
        app.now(), [controller](const QString& pin) { return controller->tryLogin(pin); });
    // A Locked outcome changes neither the count nor the lock end, so there is nothing new to
    // store.
    if (outcome != PinEntry::Outcome::Locked)
        app.setDevicePreference(kLockoutKey, _entry.lockout().stored());
    if (!self)
        return;  // the register replaced this screen on success
    switch (outcome) {
    case PinEntry::Outcome::Success:
        ++_tickerGeneration;  // the lock ticker stops
        break;
    case PinEntry::Outcome::Failure:
        // The first four failures set no lock and need no countdown.
        if (_entry.lockout().isLocked(controller->app().now()))
            startLockTicker();
        _shake->stop();
        _shake->start();
        // At 550 ms this comes after the 400 ms shake, so the dots stand still in red for a moment
        // before they empty.
        _schedule(kErrorClear, this, [this] {
            _entry.endError();
            refresh();
        });
        break;
    case PinEntry::Outcome::Locked:
        break;
    }
    refresh();
}

void PinScreen::startLockTicker()
{
    // Ticks already scheduled hold the old number and do nothing when they fire, so two countdowns
    // never run side by side.
    const quint64 generation = ++_tickerGeneration;  // an earlier ticker stops
    _schedule(kLockTick, this, [this, generation] {
        if (generation == _tickerGeneration)
            lockTick();
    });
}

void PinScreen::lockTick()
{
    // The final refresh hides the lock line; as no further tick is scheduled, the chain ends here
    // by itself.
    if (!_controller || !_entry.lockout().isLocked(_controller->app().now())) {
        refresh();
        return;
    }
    refresh();
    // Keeps the current generation instead of raising it: this is the same chain going on.
    const quint64 generation = _tickerGeneration;
    _schedule(kLockTick, this, [this, generation] {
        if (generation == _tickerGeneration)
            lockTick();
    });
}

void PinScreen::confirmLogout()
{
    if (!_controller)
        return;
    QPointer<PinScreen> self(this);
    AppState* app = &_controller->app();
    showConfirmDialog(this, {.title = QStringLiteral("Сменить аккаунт?"),
                             .text = QStringLiteral("Вы выйдете из текущего заведения и вернётесь к экрану входа по e-mail."),
                             .confirmLabel = QStringLiteral("Выйти"),
                             .destructive = true})
        .then([self, app](const QVariant& answer) {
            // The answer comes later, when the screen may be gone; `app` is touched only while the
            // screen still exists. A dismissed dialog without a true answer changes nothing.
            if (self && answer.toBool())
                app->logout();
        });
}

void PinScreen::keyPressEvent(QKeyEvent* event)
{
    // A held key counts once; otherwise holding a digit would fill the whole entry and submit it.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    const QString text = event->text();
    // Compares the typed text rather than the key code, so the digit row and the numeric pad work
    // alike.
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) {
        pressDigit(text[0]);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        deleteDigit();
        return;
    case Qt::Key_Escape:
        // Empties the digits only: the error flag, if on, stays until its timer calls endError.
        _entry.clear();
        refresh();
        return;
    default:
        event->ignore();
    }
}

void PinScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes the focus on every show, so the hardware keys work without a click first.
    setFocus(Qt::OtherFocusReason);
}

void PinScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}
