/*
 * Wraps the Win32 calls the host needs as free functions that keep no state between calls. The
 * instance guard runs before console and COM set-up, so a second start ends early. Arguments are
 * converted for the application's entry, and the title bar is coloured when the window is shown or
 * the theme changes.
 */
#ifdef _WIN32

#include "host/win32/win32_platform.h"

#include <cstdio>
#include <dwmapi.h>
#include <io.h>
#include <iostream>
#include <objbase.h>
#include <shellapi.h>

namespace win32 {

bool acquireSingleInstance()
{
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName);
    if (mutex == nullptr)
        return true;  // no protection for this run; nothing to report
    // GetLastError() must be read before another API call overwrites it: the handle is valid
    // whether the mutex is new or already existed.
    if (::GetLastError() != ERROR_ALREADY_EXISTS)
        return true;  // the handle stays open until the process ends
    // The first instance may have no window yet; then nothing is raised, but this start still
    // gives way.
    if (HWND window = ::FindWindowW(nullptr, kMainWindowTitle)) {
        if (::IsIconic(window))
            ::ShowWindow(window, SW_RESTORE);
        ::SetForegroundWindow(window);
    }
    return false;
}

void openDebugConsole()
{
    if (!::AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

void attachConsole()
{
    // Attaching fails when the parent has no console, as with a start from the desktop.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        openDebugConsole();
}

void initializeCom()
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void uninitializeCom()
{
    ::CoUninitialize();
}

std::string wideToUtf8(const wchar_t* text)
{
    if (text == nullptr)
        return {};
    // Length -1 counts the terminating NUL too: "é" gives 3, so out holds 2 bytes, and the second
    // call, given the length without the NUL, fills exactly those. A result of 0 is an error and 1
    // an empty string.
    const int withNul = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (withNul <= 1)
        return {};
    std::string out(static_cast<size_t>(withNul - 1), '\0');
    const int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)),
                                                out.data(), withNul - 1, nullptr, nullptr);
    if (converted == 0)
        return {};
    return out;
}

std::vector<std::string> collectEntryArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (argv == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(wideToUtf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

void applyDarkTitleBar(HWND window)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                          L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    constexpr DWORD kUseImmersiveDarkMode = 20;
    ::DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

int scaleForDpi(int logical, unsigned dpi)
{
    // The cast cuts towards zero: 41 at 144 dpi is 61.5 and gives 61, while -41 gives -61.
    return static_cast<int>(logical * (static_cast<double>(dpi) / 96.0));
}

}  // namespace win32

#endif  // _WIN32
