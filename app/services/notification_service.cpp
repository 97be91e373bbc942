/*
 * Gives out one shared service, built on first use, whose coroutines finish without doing any
 * work.
 */
#include "app/services/notification_service.h"

NotificationService& NotificationService::instance()
{
    static NotificationService service;
    return service;
}

QCoro::Task<void> NotificationService::subscribeForCafe(QString, bool)
{
    co_return;
}

QCoro::Task<void> NotificationService::unsubscribeAll()
{
    co_return;
}
