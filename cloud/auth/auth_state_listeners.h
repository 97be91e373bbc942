#pragma once

#include "cloud/auth/auth_backend.h"

#include <QObject>
#include <map>
#include <memory>

// The auth-state listeners of a backend. A new listener is told the current state from the event
// loop (so never inside the registering call); notify() tells every listener at once.
class AuthStateListeners {
public:
    AuthStateListeners();
    ~AuthStateListeners();

    // current: how to read the state when a queued first delivery runs.
    AuthStateRegistration add(AuthStateCallback callback, std::function<std::optional<AuthUser>()> current);
    void notify(const std::optional<AuthUser>& user);

private:
    struct Shared {
        std::map<int, AuthStateCallback> callbacks;
        int nextId = 1;
    };
    std::shared_ptr<Shared> shared_;
    QObject context_;  // queued deliveries die with the backend
};
