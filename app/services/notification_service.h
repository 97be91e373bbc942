#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Where a signed-in device would subscribe to and unsubscribe from its venue's push messages.
// The host offers no push-messaging service, so both calls complete at once and do nothing; the
// sign-in flows call them at the points where subscriptions belong.
class NotificationService {
public:
    static NotificationService& instance();

    QCoro::Task<void> subscribeForCafe(QString cafeId, bool isOwner);
    QCoro::Task<void> unsubscribeAll();

private:
    NotificationService() = default;
};
