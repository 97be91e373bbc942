#pragma once

// What the register's screen tests share over the kassa fixture's state: themed widgets, toasts
// that stay until replaced, a receipt printer stand-in listening on loopback behind a printer
// service with its own preferences file, and a shown window whose page stack has a register
// page at its root.

#include "app/printing/printer_service.h"
#include "app/printing/printer_ui.h"
#include "app/theme.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/navigation.h"
#include "app/widgets/toast.h"
#include "tests/app/register/kassa_fixture.h"
#include "tests/app/printing/printer_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

class RegisterWindowFixture : public KassaFixture {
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
    }

    void TearDown() override
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setToastScheduler({});
        KassaFixture::TearDown();
    }

    // Shows `registerPage` (built by the test) at the root of a page stack in a window.
    void showRegisterPage(QSize size)
    {
        navigator = new Navigator(registerPage);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        window->resize(size);
        window->show();
    }

    void connectPrinter() { printerService->savePrinter(QStringLiteral("127.0.0.1"), 80); }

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

    printertest::PrinterListener printer;
    std::unique_ptr<PrinterService> printerService;
    PrinterPickerOptions printing;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QWidget* registerPage = nullptr;
};
