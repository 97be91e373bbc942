// Links every Win32 function of the host and the printer spooler into a Windows program, so the cross-build proves that
// the Windows code compiles and resolves against the system libraries.
#include "app/printing/printer_spooler_win.h"
#include "host/win32/win32_platform.h"

int wmain()
{
    if (!win32::acquireSingleInstance())
        return 0;
    win32::attachConsole();
    win32::initializeCom();
    const auto arguments = win32::collectEntryArguments();
    const int scaled = win32::scaleForDpi(40, 144);
    win32::applyDarkTitleBar(nullptr);
    const auto printers = spooler_win::listInstalledPrinters();
    const unsigned char pulse[] = {0x1B, 0x70, 0x00, 0x19, 0xFA};
    const bool printed = !printers.empty() && spooler_win::writeRawDocument(printers.front(), pulse, sizeof pulse) == SpoolStep::Done;
    win32::uninitializeCom();
    (void)printed;
    return scaled == 60 && arguments.size() < 1000 ? 0 : 1;
}
