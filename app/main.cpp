// The application's entry, called by the host once its window and services exist.

#include "app/root_page.h"
#include "host/services/app_entry.h"
#include "host/services/plugin_registry.h"
#include "host/services/window_control.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int tolmaro_app_main(const AppEntryArgs* args)
{
    if (!args || !args->registry)
        return 1;
    WindowControl* window = args->registry->find<WindowControl>();
    if (!window)
        return 1;
    window->setContent(new RootPage);
    window->show();
    window->focus();
    return 0;
}
