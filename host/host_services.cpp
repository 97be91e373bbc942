#include "host/host_services.h"

#include "host/services/plugin_registry.h"
#include "host/services/window_control.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

QString HostFileDialog::openFile(const QString& title, const QStringList& nameFilters)
{
    return QFileDialog::getOpenFileName(nullptr, title, QString(), nameFilters.join(QStringLiteral(";;")));
}

QRect HostScreenInfo::availableGeometry() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

qreal HostScreenInfo::devicePixelRatio() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

HostCloudCore::HostCloudCore(QString dataDirectory) : dataDirectory_(std::move(dataDirectory)) {}

FirebaseOptions HostCloudCore::options() const
{
    return FirebaseOptions{
        QStringLiteral(TOLMARO_FIREBASE_PROJECT_ID),
        QStringLiteral(TOLMARO_FIREBASE_API_KEY),
        QStringLiteral(TOLMARO_FIREBASE_STORAGE_BUCKET),
    };
}

HostServices::HostServices(WindowControl* window) : window_(window), cloudCore_(hostDataDirectory()) {}

HostServices::~HostServices() = default;

void HostServices::registerAll(PluginRegistry& registry)
{
    registry.addUnavailable(QStringLiteral("document_db"), QStringLiteral("хранилище документов ещё не подключено"));
    registry.add<FileDialog>(&fileDialog_);
    registry.addUnavailable(QStringLiteral("auth"), QStringLiteral("вход ещё не подключён"));
    registry.add<CloudCore>(&cloudCore_);
    registry.addUnavailable(QStringLiteral("file_storage"), QStringLiteral("хранилище файлов ещё не подключено"));
    registry.add<ScreenInfo>(&screenInfo_);
    registry.add<WindowControl>(window_);
}

QString hostDataDirectory()
{
    QString dir = qEnvironmentVariable("TOLMARO_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir;
}
