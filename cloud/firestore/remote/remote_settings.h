#pragma once

#include <QString>

// Where the remote client connects and which database it names.
namespace firestore::remote {

// The database's resource names: "projects/p/databases/(default)/documents/cafes/abc".
struct DatabaseId {
    QString projectId;
    QString databaseId = QStringLiteral("(default)");

    QString databaseName() const;   // projects/p/databases/(default)
    QString documentsRoot() const;  // projects/p/databases/(default)/documents
    QString documentName(const QString& path) const;  // "" path -> documentsRoot()
    // The document path inside this database, or an empty string for a name outside it.
    QString pathFromName(const QString& name) const;
};

struct RemoteSettings {
    DatabaseId database;
    QString host = QStringLiteral("firestore.googleapis.com:443");
    bool useSsl = true;
    // Delays between the channel's own connection attempts; tests shorten them so that a
    // server that is back is found quickly.
    int initialReconnectBackoffMs = 1000;
    int maxReconnectBackoffMs = 60000;
    // Time limit of Commit, BatchGetDocuments and RunQuery (Listen has none).
    int callTimeoutMs = 60000;

    // The compiled-in project, or FIRESTORE_EMULATOR_HOST=host:port (an emulator without TLS)
    // when that variable is set, as every Firebase client does.
    static RemoteSettings fromEnvironment(const QString& projectId = compiledInProjectId());
    static QString compiledInProjectId();
};

}  // namespace firestore::remote
