#pragma once

// The Windows side of the host: single instance, console, COM, command line and the title-bar
// theme. Plain Win32, no Qt, so it builds with any Windows toolchain.
#ifdef _WIN32

#include <string>
#include <vector>
#include <windows.h>

namespace win32 {

inline constexpr const wchar_t* kSingleInstanceMutexName = L"TolmaroPOS_SingleInstance";
inline constexpr const wchar_t* kMainWindowTitle = L"Tolmaro POS";

// Creates the named mutex, owned by this process for its whole life. Returns false when another
// instance holds it; then the first instance's window (found by its title) is restored if
// minimised and brought to the front. When the mutex cannot be created at all, returns true:
// the run goes on without single-instance protection.
bool acquireSingleInstance();

// Attaches to the parent's console; without one, opens a console only under a debugger.
void attachConsole();
void openDebugConsole();

void initializeCom();
void uninitializeCom();

// The process arguments after the program path, as UTF-8, in order. An argument that cannot be
// converted (an unpaired surrogate) becomes an empty string and keeps its place.
std::vector<std::string> collectEntryArguments();
std::string wideToUtf8(const wchar_t* text);

// Dark title bar when the user's app theme is dark ("AppsUseLightTheme" = 0); nothing when the
// value is missing.
void applyDarkTitleBar(HWND window);

// Scales a logical coordinate by dpi / 96, cutting off the fraction.
int scaleForDpi(int logical, unsigned dpi);

}  // namespace win32

#endif  // _WIN32
