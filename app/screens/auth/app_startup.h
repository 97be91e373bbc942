#pragma once

// The application's start: the window made full screen with its close intercepted, the cloud
// layer's services obtained within a time limit, the one AppState, and the start-up gate as the
// root page. Everything it makes lives until the program ends.

#include "app/data/repository_host.h"
#include "app/screens/auth/auth_gate.h"
#include "app/services/window_service.h"
#include "app/state/app_state_session.h"
#include "app/widgets/navigation.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AppState;
class PluginRegistry;

struct StartupOptions {
    // How long the start waits for the cloud layer.
    std::chrono::milliseconds cloudLimit{10000};
    Sleeper sleep = timerSleeper();
    // Obtains the cloud layer's services; empty: take them from the registry.
    std::function<QCoro::Task<PlatformServices>()> startCloud;
    // Called on the new state before the restore starts (tests fix time limits and preferences).
    std::function<void(AppState&)> prepareState;
};

// The services that the host registered for the cloud layer; a missing document store is logged.
QCoro::Task<PlatformServices> cloudServicesFrom(const PluginRegistry* registry);

class AppRuntime : public QObject {
    Q_OBJECT
public:
    AppRuntime(WindowControl* window, const PluginRegistry* registry, StartupOptions options = {});
    ~AppRuntime() override;

    // Prepares the window at once and completes once the gate is the root page.
    QCoro::Task<void> start();
    // Takes the screens down before the state, and the state before the host's services go.
    void shutdown();

    AppState* state() const { return state_.get(); }
    AuthGate* gate() const { return gate_; }
    Navigator* navigator() const { return navigator_; }
    WindowService& windowService() { return windowService_; }

private:
    WindowControl* window_;
    const PluginRegistry* registry_;
    StartupOptions options_;
    WindowService windowService_;
    QPointer<Navigator> navigator_;
    QPointer<AuthGate> gate_;
    std::unique_ptr<AppState> state_;
};
