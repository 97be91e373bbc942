#include "app/services/notification_service.h"

#include <gtest/gtest.h>

namespace {

TEST(NotificationService, OneInstanceWhoseCallsCompleteAtOnce)
{
    NotificationService& service = NotificationService::instance();
    EXPECT_EQ(&service, &NotificationService::instance());
    // Ready without running the event loop: the sign-in flows never wait on them.
    QCoro::Task<void> subscribed = service.subscribeForCafe(QStringLiteral("c1"), true);
    EXPECT_TRUE(subscribed.isReady());
    QCoro::Task<void> unsubscribed = service.unsubscribeAll();
    EXPECT_TRUE(unsubscribed.isReady());
}

}  // namespace
