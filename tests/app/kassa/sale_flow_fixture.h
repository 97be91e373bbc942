#pragma once

// A register for the sale screens over a real state: the kassa fixture's embedded store with a
// venue holding two categories and four products, a cashier unlocked on a controller, a shown
// window whose page stack has a register page with the desktop catalogue at its root, toasts
// that stay until replaced, and a receipt printer stand-in listening on 127.0.0.1 behind a
// printer service with its own preferences file.

#include "app/data/serializers.h"
#include "app/screens/kassa/desktop_catalog.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/services/printer_service.h"
#include "app/services/printer_ui.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/navigation.h"
#include "app/widgets/toast.h"
#include "tests/app/kassa/kassa_fixture.h"
#include "tests/app/services/printer_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

class SaleFlowFixture : public KassaFixture {
public:
    static inline const QString kTeaBarcode = QStringLiteral("4780012345678");

    void SetUp() override
    {
        KassaFixture::SetUp();
        state->setPreferencesFile(dir.filePath(QStringLiteral("prefs.ini")));
        AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        setToastScheduler([](std::chrono::milliseconds, QObject*, std::function<void()>) {});  // toasts stay
        ASSERT_TRUE(printer.listen());
        PrinterTransportOptions transport;
        transport.port = printer.port();
        transport.holdAfterWrite = std::chrono::milliseconds(0);
        transport.retryPause = std::chrono::milliseconds(0);
        printerService = std::make_unique<PrinterService>(dir.filePath(QStringLiteral("printer.ini")), transport);
        printing.service = printerService.get();
        // The picker scans only when asked, and then only loopback.
        printing.discovery = [] {
            DiscoveryOptions d = DiscoveryOptions::forNetwork(QStringLiteral("127.0.0.0/24"));
            d.mdns.targetPort = printertest::closedPort();
            return d;
        };
        printing.listPrinters = [] { return QStringList(); };
    }

    void TearDown() override
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setToastScheduler({});
        KassaFixture::TearDown();
    }

    static Product product(qint64 id, const QString& name, qint64 price, qint64 categoryId, const QString& photo)
    {
        Product p = makeProduct(id, name, price, price / 2);
        p.categoryId = categoryId;
        p.photo = photo;
        return p;
    }

    // The venue's menu and cashier in the store, then the state bound to it.
    void bindVenue()
    {
        for (const Account& a : VenueRecords::defaultAccounts())
            put("cafes/cafeA/accounts/" + QString::number(a.id), accountToMap(a));
        put("cafes/cafeA", {{"name", "Kafe Tolmaro"}, {"code", "123456"}, {"address", "Navoiy 5"}});
        Category mains;
        mains.id = 1;
        mains.name = QStringLiteral("Основные блюда");
        Category drinks;
        drinks.id = 2;
        drinks.name = QStringLiteral("Горячие напитки");
        put("cafes/cafeA/categories/1", categoryToMap(mains));
        put("cafes/cafeA/categories/2", categoryToMap(drinks));
        Product plov = product(1, QStringLiteral("Плов"), 45000, 1, QStringLiteral("🍛"));
        Product tea = product(2, QStringLiteral("Чай с мятой"), 8000, 2, QStringLiteral("🫖"));
        tea.barcode = kTeaBarcode;
        Product lagman = product(3, QStringLiteral("Лагман"), 38000, 1, QStringLiteral("🍜"));
        lagman.modifications = QList<Modification>{{QStringLiteral("Большой")}, {QStringLiteral("Малый")}};
        lagman.barcode = QStringLiteral("222333444");
        Product coffee = product(4, QStringLiteral("Кофе"), 15000, 2, QStringLiteral("☕"));
        for (const Product& p : {plov, tea, lagman, coffee})
            put("cafes/cafeA/products/" + QString::number(p.id), productToMap(p));
        Employee cashier;
        cashier.id = 1;
        cashier.name = QStringLiteral("Dilnoza Karimova");
        cashier.uid = QStringLiteral("u1");
        cashier.setPin(QStringLiteral("1234"));
        put("cafes/cafeA/employees/u1", employeeToMap(cashier));
        bind();
        settle();
        ASSERT_EQ(state->products.size(), 4);
        ASSERT_EQ(state->employees.size(), 1);
    }

    // A controller with the cashier unlocked and a register page with the catalogue, shown in a
    // window of the given size.
    KassaController& openRegister(QSize size = QSize(1280, 820))
    {
        KassaController& kassa = makeController(true);
        if (!state->employees.isEmpty()) {
            EXPECT_TRUE(kassa.tryLogin(QStringLiteral("1234")).has_value());
        }
        registerPage = new QWidget;
        auto* pageLayout = new QVBoxLayout(registerPage);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        catalog = new DesktopCatalog(*state, kassa, registerPage);
        auto flash = std::make_unique<ManualTimer>();
        flashTimer = flash.get();
        catalog->setFlashTimer(std::move(flash));
        pageLayout->addWidget(catalog);
        navigator = new Navigator(registerPage);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        window->resize(size);
        window->show();
        testsupport::drainEvents();
        return kassa;
    }

    void connectPrinter() { printerService->savePrinter(QStringLiteral("127.0.0.1"), 80); }

    // The bytes the printer stand-in received once the job with that index has closed.
    QByteArray printedBytes(int index = 0)
    {
        const bool closed = testsupport::waitUntil(
            [this, index] { return printer.connections().size() > index && printer.connections().at(index)->closed; },
            10000);
        return closed ? printer.connections().at(index)->bytes : QByteArray();
    }

    ModalRoute* topRoute() const
    {
        const auto routes = ModalRoute::openRoutes(window.get());
        for (auto it = routes.rbegin(); it != routes.rend(); ++it)
            if (!(*it)->isClosing())
                return *it;
        return nullptr;
    }

    QString toastText() const
    {
        QWidget* toast = currentToast(window.get());
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("toastMessage")) : nullptr;
        return label ? label->text() : QString();
    }

    // The first shown button under `root` whose accessible name or text is `name`.
    static QAbstractButton* button(QWidget* root, const QString& name)
    {
        if (!root)
            return nullptr;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if ((b->accessibleName() == name || b->text() == name) && b->isVisibleTo(root->window()))
                return b;
        return nullptr;
    }

    // Clicks the button and lets the follow-ups run; false when there is no such button.
    bool tap(QWidget* root, const QString& name)
    {
        testsupport::drainEvents();
        QAbstractButton* b = button(root, name);
        if (!b)
            return false;
        b->click();
        testsupport::drainEvents();
        return true;
    }

    // Every shown label text under `root`.
    static QStringList texts(QWidget* root)
    {
        QStringList out;
        if (root)
            for (QLabel* label : root->findChildren<QLabel*>())
                if (label->isVisibleTo(root->window()))
                    out.append(label->text());
        return out;
    }

    // Saves a picture of the widget under the test output folder.
    static void screenshot(QWidget* widget, const QString& name)
    {
        testsupport::drainEvents();
        const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(widget->grab().save(folder + "/" + name + ".png")) << name.toStdString();
    }

    printertest::PrinterListener printer;
    std::unique_ptr<PrinterService> printerService;
    PrinterPickerOptions printing;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QWidget* registerPage = nullptr;
    DesktopCatalog* catalog = nullptr;
    ManualTimer* flashTimer = nullptr;
};
