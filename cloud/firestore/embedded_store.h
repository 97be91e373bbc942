#pragma once

#include "cloud/firestore/api/document_store.h"

#include <QString>
#include <functional>
#include <memory>

namespace firestore {

class ChangeLogWatcher;
class EventManager;
class LocalStore;
class WalSyncer;

// The document database in one SQLite file, with no server: a write applies to the stored
// documents at once (server timestamps take the local clock) and every listener it concerns gets
// a new snapshot; the task of commit() completes once the write is on the disk. Several processes may open the same file;
// a write by one reaches the listeners of the others within a few timer ticks.
//
// Lives on the thread that opened it (the UI thread); callbacks run there.
class EmbeddedStore : public DocumentStore {
public:
    // Opens (or creates) the database file. On failure returns nullptr and sets `error`; a
    // damaged or foreign file is left exactly as it was.
    static std::unique_ptr<EmbeddedStore> open(const QString& databaseFile, Error* error);
    ~EmbeddedStore() override;

    QCoro::Task<Result<DocumentSnapshot>> getDocument(QString path) override;
    QCoro::Task<Result<QuerySnapshot>> runQuery(QuerySpec query) override;
    QCoro::Task<Error> commit(QList<Write> writes) override;
    ListenerRegistration listenDocument(QString path, DocumentCallback callback) override;
    ListenerRegistration listenQuery(QuerySpec query, QueryCallback callback) override;

    // The clock of server timestamps and update times (tests fix it).
    void setClock(std::function<Timestamp()> clock);
    // How often the file is checked for writes of other processes, in milliseconds (50).
    void setExternalCheckInterval(int milliseconds);

    LocalStore& localStore() { return *local_; }

private:
    explicit EmbeddedStore(std::unique_ptr<LocalStore> local);
    Error applyBatch(QList<Write>& writes, QStringList* changedPaths);

    std::unique_ptr<LocalStore> local_;
    std::unique_ptr<WalSyncer> syncer_;
    std::unique_ptr<EventManager> events_;
    std::unique_ptr<ChangeLogWatcher> watcher_;
    std::function<Timestamp()> clock_ = &Timestamp::now;
};

}  // namespace firestore
