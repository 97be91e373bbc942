// Writes the arguments it receives, one per line, to $RECORD_FILE and the names of the
// registered services to $RECORD_FILE.services (and why any is unavailable to
// $RECORD_FILE.unavailable), then closes the window so the host exits.
#include "platform/app_entry.h"
#include "platform/plugin_registry.h"
#include "platform/window_control.h"

#include <QFile>
#include <QTimer>
#include <QWidget>

extern "C" Q_DECL_EXPORT int tolmaro_app_main(const AppEntryArgs* args)
{
    const QString path = qEnvironmentVariable("RECORD_FILE");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    for (const std::string& a : args->arguments)
        out.write(QByteArray::fromStdString(a) + '\n');
    out.close();
    QFile services(path + QStringLiteral(".services"));
    if (services.open(QIODevice::WriteOnly))
        services.write(args->registry->names().join(QLatin1Char('\n')).toUtf8());
    // Why a service is unavailable, one "name: reason" a line.
    QFile unavailable(path + QStringLiteral(".unavailable"));
    if (unavailable.open(QIODevice::WriteOnly))
        for (const QString& name : args->registry->names())
            if (!args->registry->isAvailable(name))
                unavailable.write((name + QStringLiteral(": ") + args->registry->unavailableReason(name) + u'\n').toUtf8());
    WindowControl* window = args->registry->find<WindowControl>();
    window->setContent(new QWidget);
    QTimer::singleShot(100, [window] { window->destroy(); });
    return 0;
}
