#pragma once

#include <string>
#include <vector>

class PluginRegistry;

// What the host hands to the application's entry: the command-line arguments after the program
// path (UTF-8, in order) and the registry of platform services.
struct AppEntryArgs {
    std::vector<std::string> arguments;
    PluginRegistry* registry = nullptr;
};

// The entry that data/app.so exports. It builds the first screen and returns 0; the host then runs
// the event loop. Anything else means the application could not start.
using AppEntryFunction = int (*)(const AppEntryArgs* args);
inline constexpr const char* kAppEntrySymbol = "tolmaro_app_main";
