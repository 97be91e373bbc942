#pragma once

// The device's receipt printer: its settings in the local preferences (QSettings) and the
// "configured" operations through which the rest of the application prints. Every call reads
// the settings afresh, so a printer chosen in the picker is used by the next print.

#include "app/printing/printer_impl_io.h"
#include "app/printing/printer_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QSettings;

class PrinterService {
public:
    // The process-wide instance, on the application's default QSettings.
    static PrinterService& instance();

    // `settingsFile` empty: the application's default QSettings; otherwise an INI file there.
    explicit PrinterService(QString settingsFile = {}, PrinterTransportOptions transport = {});

    QString savedKind() const;  // "printer_kind", "wifi" when absent
    std::optional<QString> savedIp() const;
    std::optional<QString> savedWindowsPrinter() const;
    int savedPaperMm() const;  // "printer_paper_mm", 80 when absent or not a number

    // Write the target, then the paper width, then the kind, each stored before the next.
    // Throw PrinterException when the preferences cannot be written.
    void savePrinter(const QString& ip, int paperMm);
    void saveWindowsPrinter(const QString& name, int paperMm);

    bool isConfigured() const;

    QCoro::Task<void> printReceiptConfigured(ReceiptData data);
    QCoro::Task<void> printReportConfigured(QString title, QStringList lines, QList<ReportRow> rows, QString footer);
    QCoro::Task<void> printTestConfigured();
    QCoro::Task<void> openCashDrawerConfigured();

    // Sends to the saved printer of the saved kind; "Printer tanlanmagan." when there is none.
    QCoro::Task<void> sendConfigured(QByteArray bytes);

private:
    std::unique_ptr<QSettings> settings() const;
    void write(const QString& key, const QVariant& value);

    QString _settingsFile;
    PrinterTransportOptions _transport;
};
