// TolmaroPOS: the program. It owns the process (single instance, console, arguments, the main
// window and the event loop), registers the platform services and runs the application from
// data/app.so beside it.

#include "host/host_services.h"
#include "host/main_window.h"
#include "platform/app_entry.h"
#include "platform/plugin_registry.h"
#include "host/single_instance.h"

#include <QApplication>
#include <QLibrary>
#include <cstdio>

#ifdef _WIN32
#include "host/win32/win32_platform.h"
#endif

namespace {

std::vector<std::string> entryArguments(const QStringList& qtArguments)
{
#ifdef _WIN32
    Q_UNUSED(qtArguments);
    return win32::collectEntryArguments();
#else
    std::vector<std::string> arguments;
    for (qsizetype i = 1; i < qtArguments.size(); ++i)
        arguments.push_back(qtArguments.at(i).toStdString());
    return arguments;
#endif
}

void printError(const QString& text)
{
    std::fprintf(stderr, "Tolmaro POS: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tolmaro"));
    QCoreApplication::setApplicationName(QStringLiteral("TolmaroPOS"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.10+6"));

    SingleInstance instance;
    if (!instance.acquire())
        return 0;

#ifdef _WIN32
    win32::attachConsole();
    win32::initializeCom();
#endif

    const QString appPath = QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so");
    QLibrary appLibrary(appPath);
    if (!appLibrary.load()) {
        printError(QStringLiteral("не удалось загрузить приложение %1: %2").arg(appPath, appLibrary.errorString()));
        return 1;
    }
    auto entry = reinterpret_cast<AppEntryFunction>(appLibrary.resolve(kAppEntrySymbol));
    if (!entry) {
        printError(QStringLiteral("в %1 нет точки входа %2").arg(appPath, QLatin1String(kAppEntrySymbol)));
        return 1;
    }

    int exitCode = 1;
    {
        // The services outlive the window: the application's objects inside it use them.
        HostServices services;
        PluginRegistry registry;
        MainWindow window;
        QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::bringToFront);
        services.registerAll(registry, &window);

        AppEntryArgs args{entryArguments(QCoreApplication::arguments()), &registry};
        if (entry(&args) != 0) {
            printError(QStringLiteral("приложение не запустилось"));
        } else {
            application.exec();
            exitCode = 0;
        }
    }
    // The application's objects (from app.so) are gone with the window; only now may it unload.
#ifdef _WIN32
    if (exitCode == 0)
        win32::uninitializeCom();
#endif
    return exitCode;
}
