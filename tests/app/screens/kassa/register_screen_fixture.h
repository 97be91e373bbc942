#pragma once

// The register screen over a real state: the kassa fixture's embedded store, a shown window whose
// page stack has the register screen at its root, a cashier with a PIN, halls with tables and a
// few products, hand-fired PIN-screen timers, a hand-fired open-check save and a receipt printer
// stand-in on 127.0.0.1 (all from the service-sheet fixture).

#include "app/screens/kassa/check_panel.h"
#include "app/screens/kassa/halls_view.h"
#include "app/screens/kassa/kassa_desktop.h"
#include "app/screens/kassa/kassa_screen.h"
#include "app/screens/kassa/pin_screen.h"
#include "tests/app/screens/kassa/functions_sheet_test_support.h"
#include "tests/app/screens/kassa/product_tiles_test_support.h"

#include <QDir>
#include <QWindow>

class RegisterScreenFixture : public SheetsFixture {
public:
    struct Pending {
        std::chrono::milliseconds delay;
        QPointer<QObject> owner;
        std::function<void()> action;
    };

    void SetUp() override
    {
        SheetsFixture::SetUp();
        PinLockout::shared() = PinLockout();
        window->resize(1280, 800);
        state->employees = {employee(1, QStringLiteral("Анна Петрова"), QStringLiteral("Официант"), QStringLiteral("1234"))};
        state->employeesLoaded = true;
        state->cafeInfo = {{QStringLiteral("name"), QStringLiteral("Кафе Тест")}, {QStringLiteral("address"), QStringLiteral("ул. Навои, 1")}};
        state->halls = {Hall{1, QStringLiteral("Основной")}, Hall{2, QStringLiteral("Терраса")}};
        state->tables = {RestTable{11, 1, QStringLiteral("Стол 1"), 4, 0}, RestTable{12, 1, QStringLiteral("Стол 2"), 2, 50000},
                         RestTable{21, 2, QStringLiteral("Веранда"), 6, 0}};
        tea = makeProduct(1, QStringLiteral("Чай зелёный"), 8000);
        tea.photo = QStringLiteral("🍵");
        plov = makeProduct(2, QStringLiteral("Плов"), 35000);
        plov.photo = QStringLiteral("🍛");
        bread = makeProduct(3, QStringLiteral("Лепёшка"), 4000);
        bread.photo = QStringLiteral("🫓");
        state->products = {tea, plov, bread};
    }

    void TearDown() override
    {
        screen = nullptr;
        SheetsFixture::TearDown();
    }

    // Opens the register screen at the root of the page stack.
    KassaScreen* openRegister()
    {
        KassaScreenOptions options;
        options.printing = printing;
        options.pinScheduler = [this](std::chrono::milliseconds delay, QObject* owner, std::function<void()> action) {
            pending.push_back({delay, owner, std::move(action)});
        };
        options.saveTimer = [] { return std::make_unique<ManualTimer>(); };
        options.keyTime = [this] { return keyClock; };
        screen = new KassaScreen(*state, nullptr, options);
        navigator->setRoot(screen);
        settle();
        return screen;
    }

    // Runs the scheduled PIN-screen actions with that delay (in the order they came).
    int fire(std::chrono::milliseconds delay)
    {
        int ran = 0;
        auto due = std::move(pending);
        pending.clear();
        for (Pending& p : due) {
            if (p.delay == delay) {
                if (p.owner) {
                    p.action();
                    ++ran;
                }
            } else {
                pending.push_back(std::move(p));
            }
        }
        settle();
        return ran;
    }

    // Types the PIN on the keyboard of the PIN screen and lets the check run.
    void typePin(const QString& pin)
    {
        ASSERT_TRUE(screen && screen->pinScreen());
        for (QChar c : pin)
            QTest::keyClick(screen->pinScreen(), c.toLatin1());
        fire(PinScreen::kSubmitDelay);
    }

    KassaDesktop* unlock()
    {
        if (!screen)
            openRegister();
        typePin(QStringLiteral("1234"));
        settle();
        return screen->desktop();
    }

    KassaController& kassa() const { return screen->controller(); }
    KassaDesktop* desktop() const { return screen ? screen->desktop() : nullptr; }

    // Sends a key as the hardware would: to the window, where the register's key hook sees it.
    void hardwareKey(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow* handle = window->windowHandle();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(handle, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(handle, &release);
    }

    // Lets deferred redraws and deletions happen.
    void settle()
    {
        testsupport::drainEvents(10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testsupport::drainEvents(5);
    }

    // Every visible label text under `root`.
    static QStringList shownTexts(QWidget* root)
    {
        QStringList out;
        if (root)
            for (QLabel* label : root->findChildren<QLabel*>())
                if (label->isVisibleTo(root->window()))
                    out.append(label->text());
        return out;
    }

    // The first visible widget named `name` under `root` (a class of the register's own).
    template <class T = QWidget>
    static T* shown(QWidget* root, const QString& name)
    {
        if (root)
            for (T* w : root->findChildren<T*>(name))
                if (w->isVisibleTo(root->window()))
                    return w;
        return nullptr;
    }
    template <class T = QWidget>
    static QList<T*> allShown(QWidget* root, const QString& name)
    {
        QList<T*> out;
        if (root)
            for (T* w : root->findChildren<T*>(name))
                if (w->isVisibleTo(root->window()))
                    out.append(w);
        return out;
    }

    // Clicks the first visible button (or product tile) named `name` under `root` and lets the
    // follow-ups run.
    bool press(QWidget* root, const QString& name)
    {
        settle();
        QAbstractButton* b = nullptr;
        if (root)
            for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>())
                if ((candidate->accessibleName() == name || candidate->text() == name) &&
                    candidate->isVisibleTo(root->window())) {
                    b = candidate;
                    break;
                }
        if (b)
            b->click();
        else if (!testsupport::clickProductTile(root, name))
            return false;
        settle();
        return true;
    }

    // Replaces the field's text as typing would (any script).
    static void enterText(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }

    // Saves a picture of the window under the test output folder.
    void screenshot(const QString& name)
    {
        settle();
        const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(window->grab().save(folder + "/" + name + ".png")) << name.toStdString();
    }

    KassaScreen* screen = nullptr;
    std::vector<Pending> pending;
    BarcodeWedge::TimePoint keyClock{};
    Product tea;
    Product plov;
    Product bread;
};
