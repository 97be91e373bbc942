/*
 * Keeps the last ID token in token_ so that callers get it without waiting: the auth listener and
 * the timer both start a fetch, and generation_ lets just the newest request store its answer.
 */
#include "cloud/firestore/cloud_backend/id_token_cache.h"

namespace firestore::cloud {

IdTokenCache::IdTokenCache(AuthBackend* auth, int renewEveryMs, QObject* parent) : QObject(parent), auth_(auth)
{
    authState_ = auth_->addAuthStateListener([this](const std::optional<AuthUser>& user) {
        if (user) {
            renew();
        } else {
            // Outdates a fetch still under way, whose late answer would otherwise bring back a
            // token after the sign-out.
            ++generation_;
            token_.clear();
        }
    });
    timer_.setInterval(renewEveryMs);
    connect(&timer_, &QTimer::timeout, this, [this] { renew(); });
    timer_.start();
}

std::function<QString()> IdTokenCache::provider() const
{
    QPointer<const IdTokenCache> self(this);
    return [self] { return self ? self->token() : QString(); };
}

void IdTokenCache::renew(bool forceRefresh)
{
    fetch(forceRefresh);
}

QCoro::Task<void> IdTokenCache::fetch(bool forceRefresh)
{
    // Checked first after the await, because generation_ cannot be read once the object is gone.
    QPointer<IdTokenCache> self(this);
    const int generation = ++generation_;
    const AuthResult<QString> result = co_await auth_->getIdToken(forceRefresh);
    if (!self || generation != generation_)
        co_return;
    if (result.ok())
        token_ = result.value;
    else if (!auth_->currentUser())
        token_.clear();
    // Any other failure (no network) keeps the last token: the server judges it.
}

}  // namespace firestore::cloud
