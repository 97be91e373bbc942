/*
 * Opens the printer picker sheet in a real window, taps and types in it as a user would, and
 * checks the outcome in toasts, stored preferences and the bytes a loopback listener received. The
 * fixture ties these together: the service and the tests share one prefs.ini in a temporary
 * folder, and the listener's port serves both the address probe and the printing. A test sets up
 * preferences, `installed` or `options` first and then calls open(), since the sheet's first view
 * depends on them. Taps start asynchronous work, so results that need the network are polled
 * instead of read at once.
 */
#include "app/printing/printer_receipt_bytes.h"
#include "app/printing/printer_service.h"
#include "app/printing/printer_ui.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include "printer_test_support.h"
#include "tests/app/screens/form_look.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;
using printertest::PrinterListener;
using testsupport::drainEvents;
using testsupport::waitUntil;

namespace {

class PrinterPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        // The scheduler receives the callback and drops it. toastContains() polls for text, so a
        // toast that timed out between two polls would be missed.
        setToastScheduler([](std::chrono::milliseconds, QObject*, std::function<void()>) {});  // toasts stay
        ASSERT_TRUE(dir.isValid());
        // The system picks the port here, so listen() has to come before both uses of
        // printer.port() below.
        ASSERT_TRUE(printer.listen());
        PrinterTransportOptions transport;
        transport.port = printer.port();
        transport.holdAfterWrite = 0ms;
        transport.retryPause = 0ms;
        service = std::make_unique<PrinterService>(dir.filePath(QStringLiteral("prefs.ini")), transport);
        options.service = service.get();
        // Reads `installed` at each call, so a test can change the list while the sheet is open
        // and see it after a refresh.
        options.listPrinters = [this] { return installed; };
        options.probePort = printer.port();
        options.probeTimeout = 1000ms;
        window = std::make_unique<QWidget>();
        window->resize(900, 1400);
        window->show();
    }

    void TearDown() override
    {
        // The scheduler is shared by the whole process, so the one that drops callbacks must not
        // stay in place for later tests.
        setToastScheduler({});
        window.reset();
        // Widgets queued with deleteLater() are destroyed now, while the service and options that
        // their handlers may use still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each call opens the service's file anew. A change made through the returned temporary is
    // written when it is destroyed at the end of the statement, so `prefs().setValue(...)` needs
    // no sync().
    QSettings prefs() const { return QSettings(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat); }

    // Shows the sheet and lets it build. With `printAfter` set, choosing a printer also prints
    // that receipt. A failed assertion here ends this helper but not the calling test.
    void open(std::optional<ReceiptData> printAfter = std::nullopt)
    {
        showPrinterPicker(window.get(), std::move(printAfter), options);
        drainEvents();
        ASSERT_EQ(ModalRoute::openRoutes(window.get()).size(), 1);
    }

    // Looks inside open routes, not in the rest of the window, and skips hidden widgets, such as
    // those of a tab that is not showing. With several matches the first one wins, so tapping
    // "printerRow" hits the first row; null means nothing visible has that name.
    template <class W = QWidget> W* find(const QString& name) const
    {
        for (ModalRoute* route : ModalRoute::openRoutes(window.get())) {
            for (W* w : route->findChildren<W*>(name)) {
                if (w->isVisibleTo(window.get()))
                    return w;
            }
        }
        return nullptr;
    }

    // The visible labels of that name in child order, which lets a test compare a whole list of
    // rows, including its length.
    QStringList texts(const QString& name) const
    {
        QStringList out;
        for (ModalRoute* route : ModalRoute::openRoutes(window.get())) {
            for (QLabel* label : route->findChildren<QLabel*>(name)) {
                if (label->isVisibleTo(window.get()))
                    out.append(label->text());
            }
        }
        return out;
    }

    // Taps the named widget once it is shown and laid out (widgets of a rebuilt sheet appear on a
    // later turn of the event loop).
    void tap(const QString& name)
    {
        QWidget* w = nullptr;
        // The widget is looked up again on each pass because a rebuild may have destroyed the one
        // found before. A widget without a size has not been laid out yet and has no useful centre
        // to click.
        waitUntil([&] {
            drainEvents();
            w = find(name);
            return w && !w->size().isEmpty() && w->isEnabled();
        });
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        drainEvents();
    }

    // All labels of the current toast joined with '|', or an empty string when no toast is up.
    QString toastText() const
    {
        QWidget* toast = currentToast(window.get());
        if (!toast)
            return {};
        QStringList parts;
        for (QLabel* label : toast->findChildren<QLabel*>())
            parts.append(label->text());
        return parts.join(u'|');
    }

    bool toastContains(const QString& text, int timeoutMs = 5000) const
    {
        return waitUntil([&] { return toastText().contains(text); }, timeoutMs);
    }

    // Replaces the field's whole text, so repeated calls in one test do not add up.
    void typeIp(const QString& text)
    {
        auto* field = find<QLineEdit>(QStringLiteral("printerIpField"));
        ASSERT_NE(field, nullptr);
        field->setText(text);
    }

    QTemporaryDir dir;
    PrinterListener printer;
    std::unique_ptr<PrinterService> service;
    PrinterPickerOptions options;
    QStringList installed;
    std::unique_ptr<QWidget> window;
};

// Gives equal data on each call, so a test can print one copy and build the expected bytes from
// another.
ReceiptData receipt()
{
    ReceiptData d;
    d.cafeName = QStringLiteral("Лола");
    d.number = QStringLiteral("№3");
    d.cashier = QStringLiteral("Ая");
    d.dateText = QStringLiteral("01.02.2024 09:05");
    d.lines = {{QStringLiteral("Чай"), 1, 5000}};
    d.subtotal = d.total = 5000;
    d.payment = QStringLiteral("Наличные");
    d.footer = QStringLiteral("Спасибо");
    return d;
}

}  // namespace

TEST(PrinterPickerIp, LooksLikeIp)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"192.168.1.100", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"127.0.0.1", true},
        {"010.001.002.003", true},  // each part reads as a whole number
        {"192.168.1", false},       // three parts
        {"1.2.3.4.5", false},       // five parts
        {"1..2.3", false},          // an empty part
        {"1.2.3.", false},
        {".1.2.3", false},
        {"1.2.3.256", false},
        {"256.1.1.1", false},
        {"1.2.3.-1", false},
        {"1.2.3.+4", false},
        {"1.2.3.4x", false},
        {"a.b.c.d", false},
        {"1,2,3,4", false},
        {"1.2.3.0x1", false},
        {"1.2.3.1e2", false},
        {"99999999999.1.1.1", false},
        {"", false},
        {"1.2.3.4 ", false},  // the field's text is trimmed before, not here
        {"1.2. 3.4", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looksLikeIp(QString::fromLatin1(c.text)), c.accepted) << c.text;
}

TEST_F(PrinterPickerTest, OpensOnTheSavedKindAndListsInstalledPrinters)
{
    installed = {QStringLiteral("POS-80"), QStringLiteral("Bar")};
    // Saving a Windows printer also makes its kind the current one, which is why the sheet opens
    // on the list of installed printers.
    service->saveWindowsPrinter(QStringLiteral("POS-80"), 80);
    open();
    EXPECT_EQ(texts(QStringLiteral("printerRowName")), (QStringList {"POS-80", "Bar"}));
    EXPECT_EQ(texts(QStringLiteral("printerRowAction")), QStringList {"Выбрать"});  // POS-80 is marked
    EXPECT_EQ(texts(QStringLiteral("printerSavedLine")), QStringList {"Сохранён: POS-80 (USB)"});

    // The Wi-Fi tab has no saved address, so no saved line and no test button there.
    tap(QStringLiteral("printerTabWifi"));
    EXPECT_TRUE(texts(QStringLiteral("printerSavedLine")).isEmpty());
    EXPECT_EQ(find(QStringLiteral("printerTestButton")), nullptr);
    EXPECT_NE(find(QStringLiteral("printerScanButton")), nullptr);
}

TEST_F(PrinterPickerTest, NoInstalledPrintersShowsTheNoteAndRefreshReadsAgain)
{
    // Sets the kind without a printer name: the sheet opens on the system printers with nothing
    // marked as saved.
    prefs().setValue("printer_kind", "windows");
    open();
    EXPECT_NE(find(QStringLiteral("printerNoSystemPrinters")), nullptr);
    // The open sheet does not notice this change by itself; the refresh tap makes it ask for the
    // list again.
    installed = {QStringLiteral("USB-58")};
    tap(QStringLiteral("printerRefreshButton"));
    EXPECT_EQ(texts(QStringLiteral("printerRowName")), QStringList {"USB-58"});

    tap(QStringLiteral("printerRow"));
    EXPECT_TRUE(toastContains(QStringLiteral("Принтер сохранён")));
    EXPECT_EQ(prefs().value("printer_win_name").toString(), QStringLiteral("USB-58"));
    EXPECT_EQ(prefs().value("printer_kind").toString(), QStringLiteral("windows"));
}

TEST_F(PrinterPickerTest, TypedAddressIsTrimmedProbedAndSavedWithThePaperWidth)
{
    // Nothing is saved yet, and the address field is usable without a tab tap, so the Wi-Fi tab is
    // the starting one.
    open();
    tap(QStringLiteral("printerPaper58"));
    // looksLikeIp() refuses outer blanks, so this address passes only if the sheet trims it before
    // the check.
    typeIp(QStringLiteral("  127.0.0.1 "));
    tap(QStringLiteral("printerConnectButton"));
    EXPECT_TRUE(toastContains(QStringLiteral("Принтер сохранён")));
    EXPECT_EQ(prefs().value("printer_ip").toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(prefs().value("printer_paper_mm").toInt(), 58);
    EXPECT_EQ(prefs().value("printer_kind").toString(), QStringLiteral("wifi"));
    EXPECT_EQ(texts(QStringLiteral("printerSavedLine")), QStringList {"Сохранён: 127.0.0.1"});
    EXPECT_EQ(ModalRoute::openRoutes(window.get()).size(), 1);  // the sheet stays open
}

// The IP field is the kit's text field: rounded, 44 px or more high, its text clear of the border.
TEST_F(PrinterPickerTest, TheAddressFieldIsTheKitsTextField)
{
    open();
    typeIp(QStringLiteral("192.168.1.100"));
    // Lets the layout settle before the field is measured and the window is grabbed.
    drainEvents();
    auto* field = find<QLineEdit>(QStringLiteral("printerIpField"));
    ASSERT_NE(field, nullptr);
    testsupport::expectKitTextField(window.get(), field);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(TEST_OUTPUT_DIR)));
    ASSERT_TRUE(window->grab().save(QStringLiteral(TEST_OUTPUT_DIR "/printer_picker.png")));
}

TEST_F(PrinterPickerTest, BadOrSilentAddressesAreRefusedWithToasts)
{
    open();
    for (const char* bad : {"192.168.1", "1.2.3.4.5", "1..2.3", "1.2.3.256"}) {
        typeIp(QString::fromLatin1(bad));
        tap(QStringLiteral("printerConnectButton"));
        EXPECT_TRUE(toastContains(QStringLiteral("Неверный IP. Пример: 192.168.1.100"))) << bad;
    }
    // From here the address is well formed but nobody listens on the probed port. The sheet is
    // closed and opened again to run with the changed options.
    options.probePort = printertest::closedPort();
    ModalRoute::openRoutes(window.get()).first()->close();
    drainEvents();
    open();
    typeIp(QStringLiteral("127.0.0.1"));
    tap(QStringLiteral("printerConnectButton"));
    // The 9100 is part of the message text; the probe itself went to the closed port set above.
    EXPECT_TRUE(
        toastContains(QStringLiteral("Принтер по адресу 127.0.0.1 не отвечает (порт 9100). Проверьте IP и сеть.")));
    // Neither a malformed address nor a silent one may reach the preferences.
    EXPECT_FALSE(prefs().contains("printer_ip"));
}

TEST_F(PrinterPickerTest, PaperChipAloneSavesNothing)
{
    service->savePrinter(QStringLiteral("127.0.0.1"), 80);
    open();
    // The chip changes the sheet's own choice; the width is stored together with a printer, so the
    // saved 80 must survive closing the sheet.
    tap(QStringLiteral("printerPaper58"));
    ModalRoute::openRoutes(window.get()).first()->close();
    drainEvents();
    EXPECT_EQ(service->savedPaperMm(), 80);
}

TEST_F(PrinterPickerTest, WithAReceiptTheChoiceClosesTheSheetAndPrints)
{
    open(receipt());
    typeIp(QStringLiteral("127.0.0.1"));
    tap(QStringLiteral("printerConnectButton"));
    EXPECT_TRUE(toastContains(QStringLiteral("Чек напечатан 🖨")));
    EXPECT_TRUE(waitUntil([&] { return ModalRoute::openRoutes(window.get()).isEmpty(); }));
    // The listener may still add bytes when a socket disconnects, so the receipt is complete once
    // the connection is marked closed.
    ASSERT_TRUE(waitUntil([&] { return printer.connections().size() >= 2 && printer.connections().last()->closed; }));
    // The first connection was the probe; the receipt came over the second one.
    EXPECT_TRUE(printer.connections().first()->bytes.isEmpty());
    // No paper chip was tapped and no width was saved, so 80 is the default.
    EXPECT_EQ(printer.connections().last()->bytes, buildReceiptBytes(receipt(), 80));
}

TEST_F(PrinterPickerTest, EnsurePrintPrintsAtOnceWhenConfiguredAndReportsFailures)
{
    service->savePrinter(QStringLiteral("127.0.0.1"), 58);
    // A printer is already saved, so there is neither a picker nor a probe: the single connection
    // below carries the receipt itself.
    ensurePrinterAndPrint(window.get(), receipt(), options);
    EXPECT_TRUE(toastContains(QStringLiteral("Чек напечатан 🖨")));
    ASSERT_TRUE(waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }));
    EXPECT_EQ(printer.connections()[0]->bytes, buildReceiptBytes(receipt(), 58));
    EXPECT_TRUE(ModalRoute::openRoutes(window.get()).isEmpty());  // the loader is closed

    // The Wi-Fi address stays in the preferences, yet the printer no longer counts as configured,
    // because the current kind decides which saved printer is looked at.
    prefs().setValue("printer_kind", "windows");  // no Windows printer saved
    ensurePrinterAndPrint(window.get(), receipt(), options);
    drainEvents();
    // Not configured: the picker opens with rows that print.
    ASSERT_EQ(ModalRoute::openRoutes(window.get()).size(), 1);

    ModalRoute::openRoutes(window.get()).first()->close();
    drainEvents();
    // Prints without offering the picker first, so the missing printer surfaces as the service's
    // error text inside the toast.
    printReceiptWithFeedback(window.get(), receipt(), options);
    EXPECT_TRUE(toastContains(QStringLiteral("Ошибка печати: Printer tanlanmagan.")));
}

// The loader sits over the window: it is closed by its own handle when the print ends, also when
// the screen that started the print is gone by then.
TEST_F(PrinterPickerTest, TheLoaderNeverOutlivesThePrintEvenWhenItsScreenIsGone)
{
    service->savePrinter(QStringLiteral("127.0.0.1"), 58);
    auto* screen = new QWidget(window.get());
    screen->resize(window->size());
    screen->show();
    printReceiptWithFeedback(screen, receipt(), options);
    ASSERT_EQ(ModalRoute::openRoutes(window.get()).size(), 1);  // the loader
    // The loader is still open at this point, so the screen disappears in the middle of the print.
    // The print must still reach the printer and then close the loader.
    delete screen;
    ASSERT_TRUE(waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }));
    EXPECT_TRUE(waitUntil([&] {
        drainEvents();
        return ModalRoute::openRoutes(window.get()).isEmpty();
    }));
}

TEST_F(PrinterPickerTest, TestButtonPrintsOnTheSavedPrinter)
{
    service->savePrinter(QStringLiteral("127.0.0.1"), 80);
    open();
    tap(QStringLiteral("printerTestButton"));
    EXPECT_TRUE(toastContains(QStringLiteral("Тестовый чек отправлен 🖨")));
    // One connection in total: the test print goes straight to the saved address without a probe.
    ASSERT_TRUE(waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }));
}

TEST_F(PrinterPickerTest, SearchListsFoundPrintersAndWarnsWhenThereAreNone)
{
    // Printers on two loopback addresses, on the listener's port.
    QTcpServer second;
    // The same port as the first listener, because a search probes one port on each address of the
    // network.
    ASSERT_TRUE(second.listen(QHostAddress(QStringLiteral("127.0.0.23")), printer.port()));
    options.discovery = [this] {
        DiscoveryOptions d = DiscoveryOptions::forNetwork(QStringLiteral("127.0.0.0/24"));
        d.probePort = printer.port();
        // No mDNS responder answers on a closed port, so both printers are found by the port probe
        // alone and carry the generic name. The short idle times keep the unanswered queries from
        // slowing the test.
        d.mdns.targetPort = printertest::closedPort();
        d.ptrIdle = d.srvIdle = d.aIdle = 30ms;
        return d;
    };
    // With a receipt waiting, the row action reads "Печать" instead of "Выбрать".
    open(receipt());
    tap(QStringLiteral("printerScanButton"));
    ASSERT_TRUE(waitUntil([&] { return texts(QStringLiteral("printerRowName")).size() == 2; }, 30000));
    EXPECT_EQ(texts(QStringLiteral("printerRowName")), (QStringList {"Принтер", "Принтер"}));
    EXPECT_EQ(texts(QStringLiteral("printerRowAction")), (QStringList {"Печать", "Печать"}));

    // Both listeners stop, so a second search of the same network finds nothing, and the rows of
    // the first search must give way to the note.
    second.close();
    printer.server().close();
    tap(QStringLiteral("printerScanButton"));
    EXPECT_TRUE(toastContains(QStringLiteral("Принтеры не найдены."), 30000));
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("printerNotFound")) != nullptr; }));
    EXPECT_TRUE(texts(QStringLiteral("printerRowName")).isEmpty());
}
