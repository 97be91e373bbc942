#pragma once

// A real store with a refusal rule, as a server's security rules refuse a write: every batch
// that writes a document whose path contains `refusedPath` is refused whole (nothing written);
// everything else goes to the store. It counts the batches it was handed.

#include "cloud/firestore/api/document_store.h"

class RefusingStore : public firestore::DocumentStore {
public:
    explicit RefusingStore(firestore::DocumentStore& inner) : _inner(inner) {}

    QString refusedPath;  // empty: nothing is refused
    int commits = 0;

    QCoro::Task<firestore::Result<firestore::DocumentSnapshot>> getDocument(QString path) override
    {
        return _inner.getDocument(std::move(path));
    }
    QCoro::Task<firestore::Result<firestore::QuerySnapshot>> runQuery(firestore::QuerySpec query) override
    {
        return _inner.runQuery(std::move(query));
    }
    QCoro::Task<firestore::Error> commit(QList<firestore::Write> writes) override
    {
        ++commits;
        for (const firestore::Write& write : writes)
            if (!refusedPath.isEmpty() && write.path.contains(refusedPath))
                return refused(write.path);
        return _inner.commit(std::move(writes));
    }
    firestore::ListenerRegistration listenDocument(QString path, firestore::DocumentCallback callback) override
    {
        return _inner.listenDocument(std::move(path), std::move(callback));
    }
    firestore::ListenerRegistration listenQuery(firestore::QuerySpec query, firestore::QueryCallback callback) override
    {
        return _inner.listenQuery(std::move(query), std::move(callback));
    }

private:
    static QCoro::Task<firestore::Error> refused(QString path)
    {
        co_return firestore::Error{firestore::ErrorCode::PermissionDenied, QStringLiteral("refused: ") + path};
    }

    firestore::DocumentStore& _inner;
};
