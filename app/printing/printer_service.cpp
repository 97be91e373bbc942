/*
 * Remembers which printer this device uses and routes print jobs to it. The print methods build
 * their bytes first and hand them to sendConfigured, which reads the saved kind and picks the
 * system printer or the network transport. Settings are opened anew per read or write, and no copy
 * is kept in the object. Failures of the network send pass through co_await to the caller as
 * exceptions.
 */
#include "app/printing/printer_service.h"

#include "app/printing/printer_receipt_bytes.h"
#include "app/printing/printer_report_bytes.h"
#include "app/printing/printer_spooler.h"

#include <QSettings>

namespace {

const QString kKind = QStringLiteral("printer_kind");
const QString kIp = QStringLiteral("printer_ip");
const QString kWindowsName = QStringLiteral("printer_win_name");
const QString kPaper = QStringLiteral("printer_paper_mm");

}  // namespace

PrinterService& PrinterService::instance()
{
    // The instance is not deleted, so code that runs during static destruction can still use it.
    static PrinterService* service = new PrinterService;  // lives until the process ends
    return *service;
}

PrinterService::PrinterService(QString settingsFile, PrinterTransportOptions transport)
    : _settingsFile(std::move(settingsFile)), _transport(std::move(transport))
{
}

std::unique_ptr<QSettings> PrinterService::settings() const
{
    // The default constructor takes the organisation and application names from QCoreApplication,
    // so these must be set before the first call.
    if (_settingsFile.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(_settingsFile, QSettings::IniFormat);
}

QString PrinterService::savedKind() const
{
    return settings()->value(kKind, QStringLiteral("wifi")).toString();
}

std::optional<QString> PrinterService::savedIp() const
{
    const auto s = settings();
    // The check separates a key that was not stored from one stored as an empty string; value()
    // alone gives empty text for both.
    if (!s->contains(kIp))
        return std::nullopt;
    return s->value(kIp).toString();
}

std::optional<QString> PrinterService::savedWindowsPrinter() const
{
    const auto s = settings();
    if (!s->contains(kWindowsName))
        return std::nullopt;
    return s->value(kWindowsName).toString();
}

int PrinterService::savedPaperMm() const
{
    bool ok = false;
    // An absent key gives an invalid QVariant, for which toInt() clears `ok`. The text "58" from
    // an INI file converts to 58, and other numbers are returned unchecked.
    const int mm = settings()->value(kPaper).toInt(&ok);
    return ok ? mm : 80;
}

void PrinterService::write(const QString& key, const QVariant& value)
{
    const auto s = settings();
    s->setValue(key, value);
    // setValue() may only change memory; sync() forces the write, so that status() tells whether
    // it succeeded.
    s->sync();
    if (s->status() != QSettings::NoError)
        throw PrinterException(QStringLiteral("Настройки принтера не сохранены."));
}

void PrinterService::savePrinter(const QString& ip, int paperMm)
{
    write(kIp, ip);
    write(kPaper, paperMm);
    // The kind goes last because it switches the target: if an earlier write throws while changing
    // from a Windows printer, jobs still go to that one.
    write(kKind, QStringLiteral("wifi"));
}

void PrinterService::saveWindowsPrinter(const QString& name, int paperMm)
{
    write(kWindowsName, name);
    write(kPaper, paperMm);
    write(kKind, QStringLiteral("windows"));
}

bool PrinterService::isConfigured() const
{
    // Just the target of the saved kind counts: a stored Windows name does not help while the kind
    // is "wifi". Any kind other than "windows" is treated as network, as in sendConfigured.
    if (savedKind() == QLatin1String("windows"))
        return savedWindowsPrinter().has_value();
    return savedIp().has_value();
}

QCoro::Task<void> PrinterService::sendConfigured(QByteArray bytes)
{
    if (savedKind() == QLatin1String("windows")) {
        const std::optional<QString> name = savedWindowsPrinter();
        if (!name)
            throw PrinterException(QStringLiteral("Printer tanlanmagan."));
        // Called without co_await, so the coroutine does not suspend on this branch, and the
        // transport options do not apply to it.
        sendBytesToSystemPrinter(*name, bytes);
        co_return;
    }
    const std::optional<QString> ip = savedIp();
    if (!ip)
        throw PrinterException(QStringLiteral("Printer tanlanmagan."));
    co_await sendBytes(*ip, bytes, _transport);
}

QCoro::Task<void> PrinterService::printReceiptConfigured(ReceiptData data)
{
    // The width is read while the bytes are built and the target later, in sendConfigured, so both
    // come from storage at print time.
    const QByteArray bytes = buildReceiptBytes(data, savedPaperMm());
    co_await sendConfigured(bytes);
}

QCoro::Task<void> PrinterService::printReportConfigured(QString title, QStringList lines, QList<ReportRow> rows,
                                                        QString footer)
{
    const QByteArray bytes = buildReportBytes(title, lines, rows, footer, savedPaperMm());
    co_await sendConfigured(bytes);
}

QCoro::Task<void> PrinterService::printTestConfigured()
{
    const QByteArray bytes = rawTestBytes();
    co_await sendConfigured(bytes);
}

QCoro::Task<void> PrinterService::openCashDrawerConfigured()
{
    const QByteArray bytes = cashDrawerPulse();
    co_await sendConfigured(bytes);
}
