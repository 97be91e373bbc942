// The application's entry, called by the host once its window and services exist.

#include "app/root_page.h"
#include "app/theme.h"
#include "app/widgets/navigation.h"
#include "host/services/app_entry.h"
#include "host/services/plugin_registry.h"
#include "host/services/window_control.h"

#include <QApplication>

extern "C" Q_DECL_EXPORT int tolmaro_app_main(const AppEntryArgs* args)
{
    if (!args || !args->registry)
        return 1;
    WindowControl* window = args->registry->find<WindowControl>();
    if (!window)
        return 1;
    AppTheme::apply(*qApp);
    window->setContent(new Navigator(new RootPage));
    window->show();
    window->focus();
    return 0;
}
