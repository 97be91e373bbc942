#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The host's platform services as the application reaches them. Each service interface names
// itself with a static kServiceName; the host adds one object per service in its fixed order.
// A service that this build cannot offer is registered as unavailable, with the reason.
class PluginRegistry {
public:
    template <class Service>
    void add(Service* service)
    {
        const QString name = QString::fromLatin1(Service::kServiceName);
        if (!order_.contains(name))
            order_.append(name);
        entries_.insert(name, Entry{service, QString()});
    }

    void addUnavailable(const QString& name, const QString& reason)
    {
        if (!order_.contains(name))
            order_.append(name);
        entries_.insert(name, Entry{nullptr, reason});
    }

    // The service, or nullptr when it is not registered or unavailable.
    template <class Service>
    Service* find() const
    {
        return static_cast<Service*>(entries_.value(QString::fromLatin1(Service::kServiceName)).service);
    }

    bool isAvailable(const QString& name) const { return entries_.value(name).service != nullptr; }
    QString unavailableReason(const QString& name) const
    {
        auto it = entries_.find(name);
        return it == entries_.end() ? QStringLiteral("не зарегистрирован") : it->reason;
    }
    // Service names in the order the host registered them.
    QStringList names() const { return order_; }

private:
    struct Entry {
        void* service = nullptr;
        QString reason;
    };
    QHash<QString, Entry> entries_;
    QStringList order_;
};
