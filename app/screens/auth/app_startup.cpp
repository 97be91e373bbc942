#include "app/screens/auth/app_startup.h"

#include "app/screens/auth/auth_gate.h"
#include "app/services/update_service.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/widgets/navigation.h"
#include "cloud/auth/auth_backend.h"
#include "cloud/firestore/api/document_store.h"
#include "cloud/functions/callable_functions.h"
#include "cloud/storage/file_storage.h"
#include "platform/file_dialog.h"
#include "platform/plugin_registry.h"
#include "platform/window_control.h"

#include <QDebug>
#include <QPainter>

namespace {

// The empty page on the background colour that the window shows until the gate is ready.
class BlankPage : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::color(AppTheme::background));
    }
};

}  // namespace

QCoro::Task<PlatformServices> cloudServicesFrom(const PluginRegistry* registry)
{
    PlatformServices services;
    if (!registry)
        co_return services;
    services.documents = registry->find<firestore::DocumentStore>();
    services.auth = registry->find<AuthBackend>();
    services.files = registry->find<FileStorage>();
    services.functions = registry->find<CallableFunctions>();
    services.fileDialog = registry->find<FileDialog>();
    if (!services.documents)
        qWarning().noquote() << "Firebase init failed: " +
                                    registry->unavailableReason(QString::fromLatin1(firestore::DocumentStore::kServiceName));
    co_return services;
}

AppRuntime::AppRuntime(WindowControl* window, const PluginRegistry* registry, StartupOptions options)
    : window_(window), registry_(registry), options_(std::move(options)), windowService_(window)
{
}

AppRuntime::~AppRuntime()
{
    shutdown();
}

QCoro::Task<void> AppRuntime::start()
{
    QPointer<AppRuntime> self(this);
    navigator_ = new Navigator(new BlankPage);
    window_->setContent(navigator_);
    windowService_.setDialogContext(navigator_);
    windowService_.initDesktopWindow();

    // The time limit ends the wait only; the window stays empty meanwhile.
    auto start = options_.startCloud ? options_.startCloud() : cloudServicesFrom(registry_);
    const auto started = co_await awaitWithin(std::move(start), options_.cloudLimit, options_.sleep);
    if (!self)
        co_return;
    PlatformServices services;
    if (started)
        services = *started;
    else
        qWarning().noquote() << QStringLiteral("Firebase init failed: the cloud layer did not start within %1 ms")
                                    .arg(options_.cloudLimit.count());

    UpdateService::instance().setMessenger(window_->window());
    state_ = std::make_unique<AppState>(services);
    QObject::connect(state_.get(), &AppState::venueBound, state_.get(), [documents = services.documents] {
        UpdateService::instance().checkAndPrompt(documents);
    });
    if (options_.prepareState)
        options_.prepareState(*state_);
    // A database that could not be opened (damaged, or from a newer version) is shown to the
    // owner with what to do; nothing signs in on top of it.
    const QString storeName = QString::fromLatin1(firestore::DocumentStore::kServiceName);
    const QString storeProblem = !services.documents && registry_ && registry_->names().contains(storeName)
                                     ? registry_->unavailableReason(storeName)
                                     : QString();
    if (storeProblem.isEmpty()) {
        state_->restoreSession();
    } else {
        state_->authError = storeProblem;
        state_->restoring = false;
    }
    state_->loadKassaPrefs();
    if (!navigator_)
        co_return;
    gate_ = new AuthGate(*state_);
    navigator_->setRoot(gate_);
}

void AppRuntime::shutdown()
{
    windowService_.setDialogContext(nullptr);
    if (navigator_) {
        navigator_->popToRoot();
        navigator_->setRoot(new BlankPage);
    }
    // The gate's screens (the register's controller among them) use the state up to their
    // destructors: they go now, not at the next turn of the event loop, before the state.
    delete gate_.data();
    state_.reset();
}
