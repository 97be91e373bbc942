/*
 * Keeps callbacks in a map under rising ids and calls them from a queued first delivery or from
 * notify(). Both look the id up again right before calling, so a removed listener stays silent.
 */
#include "cloud/auth/auth_state_listeners.h"

#include <QTimer>

AuthStateListeners::AuthStateListeners() : shared_(std::make_shared<Shared>()) {}

AuthStateListeners::~AuthStateListeners() = default;

AuthStateRegistration AuthStateListeners::add(AuthStateCallback callback,
                                              std::function<std::optional<AuthUser>()> current)
{
    const int id = shared_->nextId++;
    shared_->callbacks.emplace(id, std::move(callback));
    std::weak_ptr<Shared> weak = shared_;
    // current() runs at delivery, not at registration, so a sign-in in between is what the
    // listener sees.
    QTimer::singleShot(0, &context_, [weak, id, current = std::move(current)] {
        auto shared = weak.lock();
        if (!shared)
            return;
        auto it = shared->callbacks.find(id);
        if (it == shared->callbacks.end())
            return;
        AuthStateCallback callback = it->second;  // a copy: the callback may remove itself
        callback(current());
    });
    // The weak pointer lets a registration outlive the backend; its removal then does nothing.
    return AuthStateRegistration([weak, id] {
        if (auto shared = weak.lock())
            shared->callbacks.erase(id);
    });
}

void AuthStateListeners::notify(const std::optional<AuthUser>& user)
{
    // Copy first: a callback may add or remove listeners while we go through them.
    std::vector<std::pair<int, AuthStateCallback>> targets(shared_->callbacks.begin(), shared_->callbacks.end());
    std::weak_ptr<Shared> weak = shared_;
    for (auto& [id, callback] : targets) {
        // Checked for each target, since an earlier callback may have removed this one or
        // destroyed the owner.
        auto shared = weak.lock();
        if (!shared || !shared->callbacks.contains(id))
            continue;
        callback(user);
    }
}
