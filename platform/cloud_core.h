#pragma once

#include <QString>

// The compiled-in Firebase project options. With no project id the program runs on the embedded
// local store and local accounts.
struct FirebaseOptions {
    QString projectId;
    QString apiKey;
    QString storageBucket;
    bool isCloud() const { return !projectId.isEmpty(); }
};

class CloudCore {
public:
    static constexpr const char* kServiceName = "cloud_core";
    virtual ~CloudCore() = default;
    virtual FirebaseOptions options() const = 0;
    // The folder where the program keeps its local database, files and session.
    virtual QString dataDirectory() const = 0;
};
