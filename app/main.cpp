// The application's entry, called by the host once its window and services exist.

#include "app/screens/auth/app_startup.h"
#include "app/theme.h"
#include "platform/app_entry.h"
#include "platform/plugin_registry.h"
#include "platform/window_control.h"

#include <QApplication>

extern "C" Q_DECL_EXPORT int tolmaro_app_main(const AppEntryArgs* args)
{
    if (!args || !args->registry)
        return 1;
    WindowControl* window = args->registry->find<WindowControl>();
    if (!window)
        return 1;
    AppTheme::apply(*qApp);
    // Lives as long as the program. Its state goes while the event loop ends, before the host
    // takes down the services the state uses.
    auto* runtime = new AppRuntime(window, args->registry);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, runtime, [runtime] { runtime->shutdown(); });
    runtime->start();
    return 0;
}
