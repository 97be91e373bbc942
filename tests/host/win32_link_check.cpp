// Links every Win32 function of the host into a Windows program, so the cross-build proves that
// the Windows code compiles and resolves against the system libraries.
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
    win32::uninitializeCom();
    return scaled == 60 && arguments.size() < 1000 ? 0 : 1;
}
