/*
 * Gives the printing layer one Qt-facing way to the system spooler: the platform unit is chosen at
 * compile time, Qt strings and bytes are converted for it, and the SpoolStep it answers becomes a
 * normal return or a PrinterException.
 */
#include "app/printing/printer_spooler.h"

#include "app/printing/printer_types.h"

#ifdef _WIN32
#include "app/printing/printer_spooler_win.h"
#else
#include "app/printing/printer_spooler_cups.h"
#endif

#include <algorithm>

QStringList listSystemPrinters()
{
    QStringList names;
#ifdef _WIN32
    for (const std::wstring& name : spooler_win::listInstalledPrinters())
        names.append(QString::fromStdWString(name));
#else
    for (const std::string& name : spooler_cups::listInstalledPrinters())
        names.append(QString::fromStdString(name));
#endif
    // Sorted after the conversion, because CUPS names arrive in UTF-8 byte order, which differs
    // from QString's UTF-16 order for characters beyond U+FFFF.
    std::sort(names.begin(), names.end());
    return names;
}

void sendBytesToSystemPrinter(const QString& name, const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<std::size_t>(bytes.size());
#ifdef _WIN32
    const SpoolStep step = spooler_win::writeRawDocument(name.toStdWString(), data, size);
#else
    const SpoolStep step = spooler_cups::writeRawDocument(name.toStdString(), data, size);
#endif
    // The switch has no default: a step value added later needs its own case, or it would fall out
    // of the switch and look like Done.
    switch (step) {
    case SpoolStep::Done:
        return;
    case SpoolStep::OpenFailed:
        throw PrinterException(QStringLiteral("Printer ochilmadi: ") + name);
    case SpoolStep::StartDocFailed:
        throw PrinterException(QStringLiteral("Chop etish hujjati boshlanmadi: ") + name);
    case SpoolStep::StartPageFailed:
        throw PrinterException(QStringLiteral("Sahifa boshlanmadi: ") + name);
    case SpoolStep::WriteFailed:
        throw PrinterException(QStringLiteral("Ma'lumot yuborilmadi: ") + name);
    }
}
