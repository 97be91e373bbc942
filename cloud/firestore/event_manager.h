#pragma once

#include "cloud/firestore/api/document_store.h"
#include "cloud/firestore/document_view.h"

#include <QObject>
#include <memory>
#include <vector>

namespace firestore {

// Keeps the live listeners of a store. When documents change, every listener whose document or
// collection they belong to is marked; a queued call then re-reads each marked listener's result
// from the view and delivers it when it differs from the last one delivered (data and types
// compared exactly, through the encoded bytes). A query listener keeps its last result and reads
// again only the documents named as changed since: each is taken out of the result and put back
// in its place in query order, in place, and the snapshot names these changes (see
// QuerySnapshot::changes), so neither the store nor the listener goes through the whole result
// for one changed document. A query with a limit, or a change of many documents at once, reads
// the result whole instead.
//
// Snapshot metadata: each document says whether it carries unacknowledged writes (asked of the
// view); a listener given a fromCache function says whether its data is only local, and a change
// of that alone is delivered too (the server confirmed the cached result, or the connection was
// lost). Without one, snapshots are never from the cache.
//
// A query listener given an admits function holds only the documents it admits (before the
// limit is applied) and reads its result whole on every change; what it admits may change only
// together with a change reported for its scope.
//
// Delivery runs on the thread that owns this object, never inside the call that registered or
// changed something, one callback at a time. A listener removed before its turn gets nothing,
// even when its snapshot was already due. Changes of one batch are reported together, so a
// listener never sees half of a batch.
class EventManager : public QObject {
public:
    explicit EventManager(DocumentView* view, QObject* parent = nullptr);
    ~EventManager() override;

    // A listener registered with an error reports it once (asynchronously) and stays silent.
    using FromCache = std::function<bool()>;
    using Admits = std::function<bool(const StoredDocument& document)>;
    ListenerRegistration listenDocument(const QString& path, DocumentCallback callback, Error error = {}, FromCache fromCache = {});
    ListenerRegistration listenQuery(const QuerySpec& query, QueryCallback callback, Error error = {}, FromCache fromCache = {},
                                     Admits admits = {});

    void documentsChanged(const QStringList& documentPaths);
    // Something changed that cannot be narrowed down: every listener re-reads.
    void everythingChanged();

    int listenerCount() const { return int(listeners_.size()); }

private:
    struct Listener;

    ListenerRegistration add(std::shared_ptr<Listener> listener);
    void remove(const Listener* listener);
    void scheduleDelivery();
    void deliver();
    void refresh(Listener& listener);
    void refreshDocument(Listener& listener);
    void refreshQuery(Listener& listener);
    Result<QList<StoredDocument>> readResult(Listener& listener, const QSet<QString>& changed, bool whole);
    Result<QList<DocumentChange>> patchResult(Listener& listener, const QSet<QString>& changed, bool fromCache);
    void deliverQuery(Listener& listener, bool changesKnown, QList<DocumentChange> changes, bool fromCache);
    void fail(Listener& listener, const Error& error);

    DocumentView* view_;
    std::vector<std::shared_ptr<Listener>> listeners_;
    bool deliveryScheduled_ = false;
};

}  // namespace firestore
