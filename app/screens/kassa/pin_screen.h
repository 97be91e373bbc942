#pragma once

// The register's lock screen: a cashier types a four-digit PIN on the keypad or the keyboard.
// A matching active employee becomes the cashier; wrong PINs turn the dots red and shake them,
// and from the fifth failure in a row entry is locked for a growing time. The failure count and
// the lock outlive the screen and the program: they are kept in the device preferences, so a
// restart does not lift a lock.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class AppLabel;
class KassaController;
class QVariantAnimation;

// The failures in a row and the end of the current lock, shared by every PIN screen of the run.
struct PinLockout {
    int failures = 0;
    std::optional<QDateTime> lockEnd;

    static PinLockout& shared();

    bool isLocked(const QDateTime& now) const;
    // Whole seconds to the end of the lock, rounded up (5 for a fresh 5 s lock); 0 when not locked.
    qint64 secondsLeft(const QDateTime& now) const;
    // Counts a failure; from the fifth on sets a lock and returns its length in seconds (else 0).
    qint64 recordFailure(const QDateTime& now);
    void recordSuccess();
    // 5 × 2^min(n − 5, 6) seconds, at most 300, for the n-th failure from the fifth on; 0 before.
    static qint64 lockSecondsAfter(int failures);

    // The form kept in the device preferences, and taking it back (once per program run; a lock
    // end more than the longest lock ahead of `now`, after a clock change, is cut to that).
    QVariantMap stored() const;
    void restore(const QVariantMap& stored, const QDateTime& now);
    bool restored = false;
};

// The entry of the PIN screen without the screen: the digits typed, the error flag and the rules
// of the keypad.
class PinEntry {
public:
    explicit PinEntry(PinLockout& lockout = PinLockout::shared()) : _lockout(lockout) {}

    enum class Press { Ignored, Added, Complete };
    // A digit: ignored during the error flag, while locked and with four digits already typed.
    // Complete when this digit made four: the caller schedules the check.
    Press press(QChar digit, const QDateTime& now);
    // Removes the last digit; works also during the error flag and while locked.
    void del();
    void clear() { _entered.clear(); }

    enum class Outcome { Locked, Success, Failure };
    // Checks the digits held now. While locked the entry is cleared and nothing is counted.
    Outcome submit(const QDateTime& now, const std::function<std::optional<QString>(const QString&)>& tryLogin);
    // The end of the error time: the entry is cleared and digits are accepted again.
    void endError();

    const QString& entered() const { return _entered; }
    bool error() const { return _error; }
    const PinLockout& lockout() const { return _lockout; }

private:
    PinLockout& _lockout;
    QString _entered;
    bool _error = false;
};

// The sideways offset of the dots while the error flag is on, at shake time t (0..1):
// (1 − t) × 8 px, to the left when floor(8t) is odd.
qreal pinShakeOffset(qreal t);

// Runs `action` after the delay unless `owner` is gone by then. Tests put in their own.
using PinScheduler = std::function<void(std::chrono::milliseconds, QObject* owner, std::function<void()> action)>;
PinScheduler timerPinScheduler();

class PinDots;

class PinScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSubmitDelay{180};
    static constexpr std::chrono::milliseconds kErrorClear{550};
    static constexpr std::chrono::milliseconds kLockTick{1000};

    explicit PinScreen(KassaController& controller, QWidget* parent = nullptr, PinScheduler scheduler = {});
    ~PinScreen() override;

    const PinEntry& entry() const { return _entry; }
    // The lock line, or empty while not locked.
    QString lockText() const;

    // The keypad's actions (also what the keys do).
    void pressDigit(QChar digit);
    void deleteDigit();
    void confirmLogout();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void submit();
    void startLockTicker();
    void lockTick();
    void refresh();

    QPointer<KassaController> _controller;
    PinScheduler _schedule;
    PinEntry _entry;
    PinDots* _dots = nullptr;
    AppLabel* _lockLine = nullptr;
    AppLabel* _venue = nullptr;
    QVariantAnimation* _shake = nullptr;
    quint64 _tickerGeneration = 0;
};
