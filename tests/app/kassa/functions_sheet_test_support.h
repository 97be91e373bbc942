#pragma once

// The register's service sheets over a real state: the kassa fixture's state on an embedded
// store, a shown window holding a page stack with a register page at its root, toasts that stay
// until replaced, and a receipt printer stand-in listening on loopback behind a printer service
// with its own preferences file.

#include "app/screens/kassa/kassa_controller.h"
#include "app/services/printer_service.h"
#include "app/services/printer_ui.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/navigation.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"
#include "tests/app/kassa/kassa_fixture.h"
#include "tests/app/services/printer_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class SheetsFixture : public KassaFixture {
public:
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
        registerPage = new QWidget;
        navigator = new Navigator(registerPage);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        window->resize(1000, 800);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setToastScheduler({});
        KassaFixture::TearDown();
    }

    void connectPrinter() { printerService->savePrinter(QStringLiteral("127.0.0.1"), 80); }

    // The bytes the printer stand-in received once a job has closed its connection.
    QByteArray printedBytes()
    {
        const bool closed = testsupport::waitUntil(
            [this] { return !printer.connections().isEmpty() && printer.connections().last()->closed; }, 10000);
        return closed ? printer.connections().last()->bytes : QByteArray();
    }

    ModalRoute* topRoute() const
    {
        const auto routes = ModalRoute::openRoutes(window.get());
        for (auto it = routes.rbegin(); it != routes.rend(); ++it)
            if (!(*it)->isClosing())
                return *it;
        return nullptr;
    }
    int openRoutes() const
    {
        int open = 0;
        for (ModalRoute* route : ModalRoute::openRoutes(window.get()))
            open += route->isClosing() ? 0 : 1;
        return open;
    }

    QString toastText() const
    {
        QWidget* toast = currentToast(window.get());
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("toastMessage")) : nullptr;
        return label ? label->text() : QString();
    }

    // The first visible button under `root` whose accessible name or text is `name`.
    static QAbstractButton* button(QWidget* root, const QString& name)
    {
        if (!root)
            return nullptr;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if ((b->accessibleName() == name || b->text() == name) && !b->isHidden())
                return b;
        return nullptr;
    }

    // Clicks the button and lets the follow-ups run; false when there is no such button.
    bool tap(QWidget* root, const QString& name)
    {
        testsupport::drainEvents();  // rebuilt widgets show from the event loop
        QAbstractButton* b = button(root, name);
        if (!b)
            return false;
        b->click();
        testsupport::drainEvents();
        return true;
    }

    // Every label text under `root`, in creation order.
    static QStringList texts(QWidget* root)
    {
        testsupport::drainEvents();  // rebuilt widgets show from the event loop
        QStringList out;
        if (root)
            for (QLabel* label : root->findChildren<QLabel*>())
                if (!label->isHidden())
                    out.append(label->text());
        return out;
    }

    // The value shown by the key-value line with that label.
    static QString valueOf(QWidget* root, const QString& label)
    {
        if (!root)
            return {};
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->accessibleName() == label)
                if (auto* value = w->findChild<QLabel*>(QStringLiteral("value")))
                    return value->text();
        return {};
    }

    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    Employee employee(qint64 id, const QString& name, const QString& role, const QString& pin = QStringLiteral("1111"))
    {
        Employee e;
        e.id = id;
        e.name = name;
        e.role = role;
        e.setPin(pin);
        return e;
    }

    // A controller whose cashier (and the signed-in user) has the role.
    KassaController& registerWith(const QString& role)
    {
        state->employees = {employee(1, QStringLiteral("Кассир"), role)};
        KassaController& kassa = makeController(true);
        EXPECT_TRUE(kassa.tryLogin(QStringLiteral("1111")).has_value());
        return kassa;
    }

    Account* cashBox()
    {
        for (Account& a : state->accounts)
            if (a.name == QStringLiteral("Денежный ящик"))
                return &a;
        return nullptr;
    }

    printertest::PrinterListener printer;
    std::unique_ptr<PrinterService> printerService;
    PrinterPickerOptions printing;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QWidget* registerPage = nullptr;
};
