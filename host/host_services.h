#pragma once

#include "platform/cloud_core.h"
#include "platform/file_dialog.h"
#include "platform/screen_info.h"

#include <memory>
#include <vector>

class AuthBackend;
class CallableFunctions;
class FileStorage;
class PluginRegistry;
class WindowControl;
namespace firestore {
class DocumentStore;
struct Error;
namespace cloud {
class IdTokenCache;
}
}

class HostFileDialog : public FileDialog {
public:
    QString openFile(const QString& title, const QStringList& nameFilters) override;
};

class HostScreenInfo : public ScreenInfo {
public:
    QRect availableGeometry() const override;
    qreal devicePixelRatio() const override;
};

class HostCloudCore : public CloudCore {
public:
    explicit HostCloudCore(QString dataDirectory);
    FirebaseOptions options() const override;
    QString dataDirectory() const override { return dataDirectory_; }

private:
    QString dataDirectory_;
};

// The platform services of the host, created once and registered in their fixed order.
class HostServices {
public:
    HostServices();
    ~HostServices();

    void registerAll(PluginRegistry& registry, WindowControl* window);

private:
    void openDocumentStore(const FirebaseOptions& options);

    HostFileDialog fileDialog_;
    HostScreenInfo screenInfo_;
    HostCloudCore cloudCore_;
    std::unique_ptr<firestore::DocumentStore> documentStore_;
    QString documentStoreProblem_;
    std::unique_ptr<AuthBackend> auth_;
    // Hands the signed-in user's ID token to the cloud database; gone before the auth backend.
    std::unique_ptr<firestore::cloud::IdTokenCache> idTokens_;
    std::unique_ptr<FileStorage> fileStorage_;
    std::unique_ptr<CallableFunctions> functions_;
};

// The message for the owner when the document database cannot be opened: what happened and
// what to do (a damaged file, a file of a newer version, or another failure).
QString documentStoreProblemText(const QString& file, const firestore::Error& error);

// Where the program keeps its local database and files: $TOLMARO_DATA_DIR when set (tests, a
// second register on one PC), otherwise the user's application-data folder.
QString hostDataDirectory();
