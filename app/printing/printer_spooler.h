#pragma once

// The system print spooler as the printing layer sees it: the Windows spooler on Windows, CUPS
// elsewhere. Both calls are synchronous.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Installed printers, sorted by code unit (case-sensitive); empty when listing fails.
QStringList listSystemPrinters();

// Hands the bytes to the spooler as one raw document "Tolmaro POS". Throws PrinterException
// "Printer ochilmadi: ", "Chop etish hujjati boshlanmadi: ", "Sahifa boshlanmadi: " or
// "Ma'lumot yuborilmadi: " followed by the printer name, by the step that failed.
void sendBytesToSystemPrinter(const QString& name, const QByteArray& bytes);
