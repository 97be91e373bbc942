/*
 * Builds the host's services and hands them to the application through the registry. The
 * compiled-in options select cloud or embedded implementations, which the constructor creates in
 * dependency order. A document store that fails to open does not stop start-up: its message is
 * kept and registered in its place. The registry receives raw pointers, so HostServices must
 * outlive every user of the registry.
 */
#include "host/host_services.h"

#include "cloud/auth/auth_factory.h"
#include "cloud/firestore/cloud_backend/cloud_store.h"
#include "cloud/firestore/cloud_backend/id_token_cache.h"
#include "cloud/firestore/embedded_store.h"
#include "cloud/functions/functions_factory.h"
#include "cloud/private_files.h"
#include "cloud/storage/storage_factory.h"
#include "platform/plugin_registry.h"
#include "platform/window_control.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

QString HostFileDialog::openFile(const QString& title, const QStringList& nameFilters)
{
    // Qt takes the filters as one string: "Images (*.png)" and "All (*)" become "Images
    // (*.png);;All (*)". Cancelling gives an empty string.
    return QFileDialog::getOpenFileName(nullptr, title, QString(), nameFilters.join(QStringLiteral(";;")));
}

QRect HostScreenInfo::availableGeometry() const
{
    // primaryScreen() is null when no screen is connected; callers then get an empty rectangle.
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
    // Values go in by position, so their order must match the fields of FirebaseOptions. An empty
    // project id selects embedded mode.
    return FirebaseOptions{
        QStringLiteral(TOLMARO_FIREBASE_PROJECT_ID),
        QStringLiteral(TOLMARO_FIREBASE_API_KEY),
        QStringLiteral(TOLMARO_FIREBASE_STORAGE_BUCKET),
    };
}

HostServices::HostServices() : cloudCore_(hostDataDirectory())
{
    const FirebaseOptions options = cloudCore_.options();
    const QString dataDirectory = cloudCore_.dataDirectory();
    // Auth comes first: the token cache, file storage and functions all take its pointer.
    auth_ = createAuthBackend(options, dataDirectory);
    openDocumentStore(options);
    fileStorage_ = createFileStorage(options, dataDirectory, auth_.get());
    // Must follow openDocumentStore(), whose result is passed on here; the pointer is null if
    // opening failed.
    functions_ = createCallableFunctions(options, dataDirectory, auth_.get(), documentStore_.get());
}

void HostServices::openDocumentStore(const FirebaseOptions& options)
{
    firestore::Error error;
    QString file;
    if (options.isCloud()) {
        // The cloud database keeps its offline cache and queue of pending writes in a file of its own.
        file = QDir(cloudCore_.dataDirectory()).filePath(QStringLiteral("cloud_cache.db"));
        idTokens_ = std::make_unique<firestore::cloud::IdTokenCache>(auth_.get());
        documentStore_ = firestore::CloudStore::open(
            file, firestore::remote::RemoteSettings::fromEnvironment(options.projectId), idTokens_->provider(), &error);
    } else {
        // The name differs from the cloud cache's, so the two modes never share a database file in
        // one data folder.
        file = QDir(cloudCore_.dataDirectory()).filePath(QStringLiteral("tolmaro.db"));
        documentStore_ = firestore::EmbeddedStore::open(file, &error);
    }
    // A null store is the failure signal; error then selects the owner's message, and its own text
    // is added to the log line.
    if (!documentStore_) {
        documentStoreProblem_ = documentStoreProblemText(QDir::toNativeSeparators(file), error);
        qWarning("%s", qPrintable(documentStoreProblem_ + QStringLiteral(" (") + error.message + QStringLiteral(")")));
    }
}

QString documentStoreProblemText(const QString& file, const firestore::Error& error)
{
    // Shown to the owner on the sign-in screen: what happened, that the file was left as it was,
    // and what to do.
    switch (error.code) {
    case firestore::ErrorCode::DataLoss:
        return QStringLiteral("База данных %1 повреждена. Программа не изменила файл и не может с ним работать. "
                              "Сохраните копию этого файла и обратитесь в поддержку.")
            .arg(file);
    case firestore::ErrorCode::FailedPrecondition:
        return QStringLiteral("База данных %1 записана более новой версией программы и оставлена без изменений. "
                              "Установите последнюю версию TolmaroPOS.")
            .arg(file);
    default:
        return QStringLiteral("Не удалось открыть базу данных %1. Проверьте права на папку данных и свободное место "
                              "на диске, затем перезапустите программу.")
            .arg(file);
    }
}

// Defined here because the unique_ptr members need complete types to delete, and the header only
// forward-declares them.
HostServices::~HostServices() = default;

void HostServices::registerAll(PluginRegistry& registry, WindowControl* window)
{
    // A failed store still takes its place in the order: find() returns null for it and the reason
    // stays readable.
    if (documentStore_)
        registry.add<firestore::DocumentStore>(documentStore_.get());
    else
        registry.addUnavailable(QString::fromLatin1(firestore::DocumentStore::kServiceName), documentStoreProblem_);
    // The registry stores void* and find() casts it back to the named interface, so the template
    // argument must be the interface, not the concrete class.
    registry.add<FileDialog>(&fileDialog_);
    registry.add<AuthBackend>(auth_.get());
    registry.add<CloudCore>(&cloudCore_);
    registry.add<FileStorage>(fileStorage_.get());
    registry.add<ScreenInfo>(&screenInfo_);
    registry.add<WindowControl>(window);
    // Served by the host on every platform, so that staff accounts can be managed here too.
    registry.add<CallableFunctions>(functions_.get());
}

QString hostDataDirectory()
{
    QString dir = qEnvironmentVariable("TOLMARO_DATA_DIR");
    // A variable set to nothing counts as unset. AppDataLocation includes the organization and
    // application names, so both must be set before this call.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // PIN and password hashes, client phones and tokens live here: the user's only.
    privatefiles::makeTree(dir);
    return dir;
}
