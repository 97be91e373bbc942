#include "app/printing/printer_ui.h"

#include "app/printing/printer_impl_io.h"
#include "app/printing/printer_service.h"
#include "app/printing/printer_spooler.h"
#include "app/theme.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/icons.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The two kinds the sheet compares and sets. Any other saved kind, an empty one included, opens
// the Wi-Fi tab, because the tests ask only whether the kind is kWindows.
const QString kWifi = QStringLiteral("wifi");
const QString kWindows = QStringLiteral("windows");

// A service given in the options wins over the shared instance. It is looked up at each use, so
// the sheet and the feedback functions work on the same one as long as the same options are passed
// along.
PrinterService& serviceOf(const PrinterPickerOptions& options)
{
    return options.service ? *options.service : PrinterService::instance();
}

// The options can replace the system listing with their own function. Either way the call is
// synchronous and runs on the caller's thread.
QStringList installedPrinters(const PrinterPickerOptions& options)
{
    return options.listPrinters ? options.listPrinters() : listSystemPrinters();
}

// A PrinterException already carries its user text as a QString; the what() of another exception
// is read as UTF-8.
QString errorText(const std::exception& e)
{
    if (const auto* printer = dynamic_cast<const PrinterException*>(&e))
        return printer->message();
    return QString::fromUtf8(e.what());
}

// A modal, non-dismissible card with a spinner and a text; closed through closeLoader.
QWidget* showLoader(QWidget* context, const QString& text)
{
    auto* card = new QWidget;
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    auto* spinner = new QProgressBar;
    // Equal minimum and maximum turn the bar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(24, 24);
    layout->addWidget(spinner);
    layout->addWidget(new AppLabel(text, AppTheme::sans({.size = 15, .weight = 500})), 1);
    DialogOptions options;
    options.maxWidth = 320;
    options.radius = 16;
    // The user cannot dismiss the card, so whoever shows it must close it on each way out, before
    // any early return.
    options.dismissible = false;
    showAppDialog(context, card, options);
    return card;
}

// The QPointer becomes null if the loader was destroyed in the meantime, and closing is then
// skipped.
void closeLoader(QPointer<QWidget> loader)
{
    if (loader)
        ModalRoute::closeFrom(loader);
}

// Puts widgets side by side without margins; null entries are skipped.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 8)
{
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : widgets) {
        if (child)
            layout->addWidget(child);
    }
    return w;
}

AppLabel* hint(const QString& text)
{
    auto* label = new AppLabel(text, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}));
    label->setWordWrap(true);
    return label;
}

// The sheet's content and state; every state change rebuilds the widgets below the IP field's
// own editor, which is kept so typing survives a rebuild.
class PrinterPickerSheet : public QWidget {
public:
    PrinterPickerSheet(
        QPointer<QWidget> context, std::optional<ReceiptData> printAfterSelect, PrinterPickerOptions options)
        : _context(context), _printAfterSelect(std::move(printAfterSelect)), _options(std::move(options))
    {
        PrinterService& service = serviceOf(_options);
        _kind = service.savedKind();
        _savedIp = service.savedIp();
        _savedWindows = service.savedWindowsPrinter();
        _paperMm = service.savedPaperMm();
        _installed = installedPrinters(_options);

        // The kit's text field: rounded, padded, its border turning to the accent while typing.
        _ipField = new LabeledField(QString(), {.hint = QStringLiteral("192.168.1.100"), .keyboard = LabeledFieldKeyboard::Decimal},
                                    this);
        _ipField->caption()->hide();
        _ipEdit = _ipField->lineEdit();
        _ipEdit->setObjectName(QStringLiteral("printerIpField"));
        _ipEdit->setText(_savedIp.value_or(QString()));

        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(12);
        rebuild();
    }

private:
    // False once the route starts closing, although the widget may still exist for a while. A live
    // QPointer alone therefore does not show that the user still sees the sheet.
    bool open() const
    {
        const ModalRoute* route = ModalRoute::of(this);
        return route && !route->isClosing();
    }

    void rebuild()
    {
        _ipField->setParent(this);
        _ipField->hide();
        while (QLayoutItem* item = _layout->takeAt(0)) {
            if (QWidget* w = item->widget(); w && w != _ipField) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        _layout->addWidget(tabs());
        _layout->addWidget(new AppLabel(
            QStringLiteral("Ширина бумаги"), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
        _layout->addWidget(paperChips());
        if (_kind == kWindows)
            usbSection();
        else
            wifiSection();
        savedLine();
        _layout->addStretch();
    }

    // The selected choice is drawn as a primary button and the others as secondary. The casts give
    // both branches one pointer type, and only the branch taken moves onTap.
    KitButton* choiceButton(const QString& label, Icons::Icon icon, bool selected, std::function<void()> onTap)
    {
        KitButton* button = selected ? static_cast<KitButton*>(new PrimaryButton(label, std::move(onTap)))
                                     : static_cast<KitButton*>(new SecondaryButton(label, std::move(onTap)));
        if (icon != Icons::none)
            button->setIconCode(icon);
        button->setFullWidth(true);
        return button;
    }

    QWidget* tabs()
    {
        QPointer<PrinterPickerSheet> self(this);
        // Builds the click handler for one tab. Switching changes only the sheet's own _kind; the
        // service learns the kind when a printer is chosen, not here.
        auto select = [self](QString kind) {
            return [self, kind] {
                if (self) {
                    self->_kind = kind;
                    self->rebuild();
                }
            };
        };
        const bool windows = _kind == kWindows;
        auto* usb = choiceButton(QStringLiteral("USB / Windows"), Icons::usb, windows, select(kWindows));
        usb->setObjectName(QStringLiteral("printerTabWindows"));
        auto* wifi = choiceButton(QStringLiteral("Wi-Fi"), Icons::wifi, !windows, select(kWifi));
        wifi->setObjectName(QStringLiteral("printerTabWifi"));
        return row({usb, wifi});
    }

    // A width chosen here stays in the sheet until a printer is selected, when it is saved
    // together with that printer. The rebuild moves the highlight to the new chip.
    QWidget* paperChips()
    {
        QPointer<PrinterPickerSheet> self(this);
        QList<QWidget*> chips;
        auto* w = new QWidget;
        auto* layout = new QHBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const int mm : {58, 80}) {
            auto* chip
                = choiceButton(QString::number(mm) + QStringLiteral(" мм"), Icons::none, _paperMm == mm, [self, mm] {
                      if (self) {
                          self->_paperMm = mm;
                          self->rebuild();
                      }
                  });
            chip->setObjectName(QStringLiteral("printerPaper%1").arg(mm));
            chip->setFullWidth(false);
            layout->addWidget(chip);
        }
        layout->addStretch();
        return w;
    }

    // Builds one printer card for either tab. The emoji is used only when icon is Icons::none, and
    // an empty subtitle adds no second line. A marked row shows a check in place of the action
    // text but can still be tapped, which saves it again and, if a receipt is waiting, prints it.
    QWidget* deviceRow(Icons::Icon icon, const QString& emoji, const QString& title, const QString& subtitle,
        bool mdnsBadge, bool marked, std::function<void()> onTap)
    {
        auto* content = new QWidget;
        auto* layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        if (icon != Icons::none)
            layout->addWidget(new IconLabel(icon, 22, AppTheme::color(AppTheme::ink)));
        else
            layout->addWidget(new AppLabel(emoji, AppTheme::sans({.size = 20})));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new AppLabel(title, AppTheme::sans({.size = 15, .weight = 600}));
        name->setObjectName(QStringLiteral("printerRowName"));
        name->setMinimumWidth(0);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // long names are cut
        texts->addWidget(mdnsBadge ? row({name, StatusBadge::success(QStringLiteral("распознан"))}) : name);
        if (!subtitle.isEmpty())
            texts->addWidget(
                new AppLabel(subtitle, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
        layout->addLayout(texts, 1);
        if (marked) {
            layout->addWidget(new IconLabel(Icons::check, 22, AppTheme::color(AppTheme::success)));
        } else {
            // The action names what a tap will lead to: printing when a receipt is waiting,
            // otherwise just choosing.
            auto* action = new AppLabel(_printAfterSelect ? QStringLiteral("Печать") : QStringLiteral("Выбрать"),
                AppTheme::sans({.size = 14, .weight = 600, .color = AppTheme::color(AppTheme::accent)}));
            action->setObjectName(QStringLiteral("printerRowAction"));
            layout->addWidget(action);
        }
        auto* card = new AppCard(content, QMargins(14, 12, 14, 12));
        card->setObjectName(QStringLiteral("printerRow"));
        if (marked)
            card->setBorderColor(AppTheme::color(AppTheme::accent));
        card->setOnTap(std::move(onTap));
        return card;
    }

    void wifiSection()
    {
        QPointer<PrinterPickerSheet> self(this);
        _layout->addWidget(hint(QStringLiteral(
            "Нажмите «Найти принтеры» — приложение само обнаружит принтер в вашей Wi-Fi сети (Bonjour, затем "
            "сканирование порта 9100). Драйвер не нужен.")));
        auto* scan = new PrimaryButton(
            _searching ? QStringLiteral("Поиск... ") + QString::number(std::lround(_progress * 100)) + u'%'
                       : QStringLiteral("Найти принтеры"),
            _searching ? std::function<void()> {} : [self] {
                if (self)
                    self->scan();
            });
        scan->setObjectName(QStringLiteral("printerScanButton"));
        if (!_searching)
            scan->setIconCode(Icons::search);
        scan->setFullWidth(true);
        _layout->addWidget(scan);
        if (_searching) {
            auto* bar = new QProgressBar;
            bar->setObjectName(QStringLiteral("printerScanProgress"));
            bar->setRange(0, 1000);
            bar->setValue(static_cast<int>(std::lround(_progress * 1000)));
            bar->setTextVisible(false);
            bar->setFixedHeight(4);
            _layout->addWidget(bar);
        }
        _layout->addWidget(new AppLabel(QStringLiteral("Или введите IP принтера вручную"),
            AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
        auto* connect = new SecondaryButton(QStringLiteral("Подключить"), [self] {
            if (self)
                self->connectManual();
        });
        connect->setObjectName(QStringLiteral("printerConnectButton"));
        auto* ipRow = new QWidget;
        auto* ipLayout = new QHBoxLayout(ipRow);
        ipLayout->setContentsMargins(0, 0, 0, 0);
        ipLayout->addWidget(_ipField, 1);
        ipLayout->addWidget(connect);
        _ipField->show();
        _layout->addWidget(ipRow);
        _layout->addWidget(hint(QStringLiteral(
            "IP принтера можно узнать на его чеке самодиагностики (зажать «Feed» при включении) или в роутере.")));

        if (!_found.isEmpty()) {
            _layout->addWidget(new AppLabel(QStringLiteral("Найдено (") + QString::number(_found.size()) + u')',
                AppTheme::sans({.size = 15, .weight = 600})));
            for (const PrinterDevice& device : _found) {
                const QString ip = device.ip;
                _layout->addWidget(deviceRow(Icons::none, QStringLiteral("🖨"), device.name,
                    device.ip + QStringLiteral(" : ") + QString::number(device.port),
                    device.source == QLatin1String("mdns"), _kind == kWifi && _savedIp == device.ip, [self, ip] {
                        if (self)
                            self->selectWifi(ip);
                    }));
            }
        } else if (_searched && !_searching) {
            auto* note = hint(QStringLiteral("🔍 Принтер не найден. Проверьте, что он включён и в той же Wi-Fi сети. "
                                             "Можно ввести IP вручную выше."));
            note->setObjectName(QStringLiteral("printerNotFound"));
            _layout->addWidget(note);
        }
    }

    void usbSection()
    {
        QPointer<PrinterPickerSheet> self(this);
        // Lists the system printers again and redraws; the saved choice and the chosen paper width
        // are left as they are.
        auto refresh = [self] {
            if (self) {
                self->_installed = installedPrinters(self->_options);
                self->rebuild();
            }
        };
        if (_installed.isEmpty()) {
            auto* note = hint(QStringLiteral("Windows не видит ни одного принтера. Подключите USB-принтер и установите "
                                             "его драйвер, затем нажмите «Обновить»."));
            note->setObjectName(QStringLiteral("printerNoSystemPrinters"));
            _layout->addWidget(note);
        } else {
            _layout->addWidget(hint(QStringLiteral("Чек отправляется в драйвер принтера в режиме RAW — команды обрезки "
                                                   "чека и денежного ящика работают.")));
            for (const QString& name : _installed) {
                _layout->addWidget(
                    deviceRow(Icons::usb, {}, name, {}, false, _kind == kWindows && _savedWindows == name, [self, name] {
                        if (self)
                            self->selectWindows(name);
                    }));
            }
        }
        auto* button = new SecondaryButton(QStringLiteral("Обновить список"), refresh);
        button->setObjectName(QStringLiteral("printerRefreshButton"));
        button->setIconCode(Icons::refresh);
        button->setFullWidth(true);
        _layout->addWidget(button);
    }

    // Shows the saved printer for the tab in view, with a test button. A tab with no saved value
    // adds nothing, so the test cannot be started from there.
    void savedLine()
    {
        const std::optional<QString> value = _kind == kWindows
            ? (_savedWindows ? std::optional<QString>(*_savedWindows + QStringLiteral(" (USB)")) : std::nullopt)
            : _savedIp;
        if (!value)
            return;
        auto* saved = new AppLabel(QStringLiteral("Сохранён: ") + *value, AppTheme::sans({.size = 14, .weight = 500}));
        saved->setObjectName(QStringLiteral("printerSavedLine"));
        _layout->addWidget(row({new IconLabel(Icons::checkCircle, 18, AppTheme::color(AppTheme::success)), saved}));
        const PrinterPickerOptions options = _options;
        QPointer<PrinterPickerSheet> self(this);
        auto* test = new SecondaryButton(QStringLiteral("Тест печати"), [self, options] {
            if (self)
                printTestWithFeedback(self, options);
        });
        test->setObjectName(QStringLiteral("printerTestButton"));
        test->setIconCode(Icons::print);
        test->setFullWidth(true);
        _layout->addWidget(test);
    }

    // Runs one search and shows its progress and result. Fields are reset before the first
    // rebuild, so rows of an earlier search vanish at once. After the wait, a sheet that is gone
    // or closing drops the result without touching its fields or showing a toast.
    QCoro::Task<void> scan()
    {
        QPointer<PrinterPickerSheet> self(this);
        _searching = true;
        _found.clear();
        _progress = 0;
        // No percentage equals -1, so the first report redraws the sheet even when it is 0.
        _lastPercent = -1;
        rebuild();
        const DiscoveryOptions discovery
            = _options.discovery ? _options.discovery() : DiscoveryOptions::fromEnvironment();
        // Named, not a temporary: a callable built inside a co_await expression is destroyed
        // twice by the compiler we build with.
        const std::function<void(double)> onProgress = [self](double p) {
            // Redraws only when the whole percent changes, because each redraw replaces nearly all
            // widgets: 0.121 and 0.124 both give 12 and redraw once, while 0.126 gives 13 and
            // redraws again.
            const long percent = std::lround(p * 100);
            if (self && self->open() && percent != self->_lastPercent) {
                self->_lastPercent = percent;
                self->_progress = p;
                self->rebuild();
            }
        };
        try {
            const QList<PrinterDevice> devices = co_await discoverPrinters(onProgress, discovery);
            // The wait may have outlived the sheet, so self is tested before any member is used.
            if (!self || !self->open())
                co_return;
            self->_found = devices;
            self->_searching = false;
            self->_searched = true;
            self->rebuild();
            if (devices.isEmpty())
                showToast(self,
                    QStringLiteral("Принтеры не найдены. Проверьте: принтер включён и в той же Wi-Fi сети, "
                                   "что и устройство."),
                    ToastStyle::warning(Icons::info));
        } catch (const std::exception& e) {
            if (!self || !self->open())
                co_return;
            // A failed search must clear this flag too, or the scan button would keep its empty
            // handler.
            self->_searching = false;
            self->_searched = true;
            self->rebuild();
            showToast(self, errorText(e), ToastStyle::danger());
        }
    }

    // Checks the typed address, probes it behind a loader and selects it only if it answers, so an
    // unreachable address is not saved from here. Spaces around the text are trimmed, and
    // malformed text is refused before any network use.
    QCoro::Task<void> connectManual()
    {
        QPointer<PrinterPickerSheet> self(this);
        const QString ip = _ipEdit->text().trimmed();
        if (!looksLikeIp(ip)) {
            showToast(this, QStringLiteral("Неверный IP. Пример: 192.168.1.100"), ToastStyle::danger());
            co_return;
        }
        QPointer<QWidget> loader = showLoader(this, QStringLiteral("Проверка связи..."));
        const bool reachable = co_await probeHost(ip, _options.probeTimeout, _options.probePort);
        // Closed before self is tested: the loader sits over the window and would stay there if
        // the sheet had gone during the probe.
        closeLoader(loader);
        if (!self)
            co_return;
        if (reachable)
            co_await self->selectWifi(ip);
        else
            showToast(self,
                QStringLiteral("Принтер по адресу ") + ip
                    + QStringLiteral(" не отвечает (порт 9100). Проверьте IP и сеть."),
                ToastStyle::danger());
    }

    // Takes the address by value, so the coroutine has its own copy if the row that was tapped is
    // removed. The fields change only after the save succeeds; when it throws, the sheet still
    // shows the earlier choice.
    QCoro::Task<void> selectWifi(QString ip)
    {
        try {
            serviceOf(_options).savePrinter(ip, _paperMm);
        } catch (const std::exception& e) {
            showToast(this, errorText(e), ToastStyle::danger());
            co_return;
        }
        _savedIp = ip;
        _kind = kWifi;
        co_await afterSelect();
    }

    // Follows the same order as selectWifi(): save first, then update the fields, then go on to
    // afterSelect(). The paper width in force is saved with the name.
    QCoro::Task<void> selectWindows(QString name)
    {
        try {
            serviceOf(_options).saveWindowsPrinter(name, _paperMm);
        } catch (const std::exception& e) {
            showToast(this, errorText(e), ToastStyle::danger());
            co_return;
        }
        _savedWindows = name;
        _kind = kWindows;
        co_await afterSelect();
    }

    // Ends a successful choice. Without a waiting receipt the sheet stays open, redrawn with the
    // new mark; with one, it closes and the receipt is printed over the screen that opened the
    // picker.
    QCoro::Task<void> afterSelect()
    {
        // If the sheet is already closing, the choice stays saved but nothing is shown or printed.
        if (!open())
            co_return;
        if (!_printAfterSelect) {
            rebuild();
            showToast(this, QStringLiteral("Принтер сохранён"));
            co_return;
        }
        // Copied into the coroutine before closing, because the fields are destroyed with the
        // sheet while printing still needs them.
        const ReceiptData receipt = *_printAfterSelect;
        const QPointer<QWidget> context = _context;
        const PrinterPickerOptions options = _options;
        ModalRoute::closeFrom(this);  // this sheet is gone from here on
        if (context)
            co_await printReceiptWithFeedback(context, receipt, options);
    }

    QPointer<QWidget> _context;
    std::optional<ReceiptData> _printAfterSelect;
    PrinterPickerOptions _options;
    QVBoxLayout* _layout = nullptr;
    LabeledField* _ipField = nullptr;
    QLineEdit* _ipEdit = nullptr;  // the field's editor

    // The tab in view, which starts as the saved kind and may differ from it until a printer is
    // chosen.
    QString _kind;
    std::optional<QString> _savedIp;
    std::optional<QString> _savedWindows;
    int _paperMm = 80;
    QList<PrinterDevice> _found;
    QStringList _installed;
    bool _searching = false;
    // Set once a search has ended, by result or by error; it tells an empty result from no search
    // yet.
    bool _searched = false;
    double _progress = 0;
    // The last whole percent drawn, used to skip redraws that would change nothing.
    long _lastPercent = -1;
};

// Closes the loader (always: it sits over the window, not over the screen that asked, so it
// would outlive that screen) and shows the outcome when the screen that asked is still there.
void finishFeedback(const QPointer<QWidget>& context, const QPointer<QWidget>& loader,
    const std::optional<QString>& error, const QString& successText, const QString& errorPrefix)
{
    closeLoader(loader);
    if (!context)
        return;
    if (error)
        showToast(context, errorPrefix + *error, ToastStyle::danger());
    else
        showToast(context, successText);
}

}  // namespace

bool looksLikeIp(const QString& text)
{
    return dottedDecimalIpv4(text).has_value();
}

// Prints through the configured printer and reports the outcome. Receipt and options are taken by
// value, so they last through the wait in the coroutine's own frame; an error is kept as text, so
// success and failure share one ending that closes the loader.
QCoro::Task<void> printReceiptWithFeedback(QWidget* contextWidget, ReceiptData receipt, PrinterPickerOptions options)
{
    // Wrapped before the first wait, because the raw pointer could dangle if the screen is closed
    // during printing.
    const QPointer<QWidget> context(contextWidget);
    const QPointer<QWidget> loader = showLoader(contextWidget, QStringLiteral("Печать чека..."));
    std::optional<QString> error;
    try {
        co_await serviceOf(options).printReceiptConfigured(receipt);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    finishFeedback(
        context, loader, error, QStringLiteral("Чек напечатан 🖨"), QStringLiteral("Ошибка печати: "));
}

// Works like printReceiptWithFeedback(), but needs no receipt: the service supplies the test
// print. The sheet's test button passes the sheet itself as context, so the toast is skipped if
// the sheet is gone by the end.
QCoro::Task<void> printTestWithFeedback(QWidget* contextWidget, PrinterPickerOptions options)
{
    const QPointer<QWidget> context(contextWidget);
    const QPointer<QWidget> loader = showLoader(contextWidget, QStringLiteral("Печать теста..."));
    std::optional<QString> error;
    try {
        co_await serviceOf(options).printTestConfigured();
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    finishFeedback(context, loader, error, QStringLiteral("Тестовый чек отправлен 🖨"),
        QStringLiteral("Ошибка: "));
}

// Opens the picker over the given widget and does nothing when it is null. With a receipt the
// choice also prints, but that print runs in the coroutine started by the tap, not in this one.
QCoro::Task<void> showPrinterPicker(
    QWidget* context, std::optional<ReceiptData> printAfterSelect, PrinterPickerOptions options)
{
    if (!context)
        co_return;
    auto* sheet = new PrinterPickerSheet(QPointer<QWidget>(context), std::move(printAfterSelect), std::move(options));
    co_await showAppSheet(context, QStringLiteral("Принтер чеков"), sheet);
}

// Entry point for printing when it is not known whether a printer is set up. A configured service
// prints at once; otherwise the receipt travels with the picker and is printed after a choice.
// Closing the picker without choosing prints nothing.
QCoro::Task<void> ensurePrinterAndPrint(QWidget* contextWidget, ReceiptData receipt, PrinterPickerOptions options)
{
    QPointer<QWidget> context(contextWidget);
    const bool configured = serviceOf(options).isConfigured();
    if (!context)
        co_return;
    if (configured) {
        co_await printReceiptWithFeedback(context, receipt, options);
    } else {
        std::optional<ReceiptData> printAfterSelect(receipt);
        co_await showPrinterPicker(context, printAfterSelect, options);
    }
}
