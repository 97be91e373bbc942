#pragma once

#include "cloud/firestore/api/error.h"
#include "cloud/firestore/api/values.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// The backend interface of the document database: what the embedded SQLite store and the Cloud
// Firestore client both implement, and what the host registers for the application. Callers use
// the reference classes of firestore.h, which validate paths and build these requests.
namespace firestore {

struct SnapshotMetadata {
    bool fromCache = false;         // served from local data, not yet confirmed by the server
    bool hasPendingWrites = false;  // holds local writes that the server has not acknowledged
};

struct DocumentSnapshot {
    QString path;  // "cafes/abc/products/7"
    bool exists = false;
    Document data;
    SnapshotMetadata metadata;
    // Equal in two snapshots of a document exactly when its data is equal, types included; empty
    // when the backend cannot tell. Lets a listener pass over the documents that did not change.
    QByteArray contentTag;
    // When the server last changed the version this snapshot is based on (local writes not yet
    // acknowledged do not move it); zero for a document the server is not known to hold. A write
    // conditioned on it (Precondition::updateTime) is refused if the document changed since.
    Timestamp updateTime{};

    QString id() const;          // last segment
    QString parentPath() const;  // the collection's path, "cafes/abc/products"
    QString parentDocumentPath() const;  // "cafes/abc"; empty for a root collection
};

struct DocumentChange {
    enum class Type { Added, Modified, Removed };
    Type type = Type::Added;
    DocumentSnapshot document;  // as it is now; a removed one as it was
    qsizetype oldIndex = -1;    // where it was, before this change; -1 when added
    qsizetype newIndex = -1;    // where it is, after this change; -1 when removed
};

struct QuerySnapshot {
    QList<DocumentSnapshot> documents;  // in query order
    SnapshotMetadata metadata;
    // How `documents` came from the listener's previous snapshot: each change applied in turn
    // (take out at oldIndex, put in at newIndex) turns the previous documents into these, so a
    // listener can keep its own result up to date without going through all of it. Known only
    // when the store could patch its last result; false for the first snapshot, a one-off query,
    // and a result read whole again (then `changes` is empty and `documents` is all there is).
    bool changesKnown = false;
    QList<DocumentChange> changes;
};

enum class FilterOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

struct Filter {
    QString field;  // dotted field path
    FilterOp op = FilterOp::Equal;
    QVariant value;
};

struct Order {
    QString field;  // dotted field path
    bool descending = false;
};

// A query on one collection (parentPath/collectionId) or, with allDescendants, on every
// collection named collectionId at any depth under parentPath ("" = the whole database).
struct QuerySpec {
    QString parentPath;
    QString collectionId;
    bool allDescendants = false;
    QList<Filter> filters;
    QList<Order> orders;
    int limit = -1;  // -1: none
};

enum class WriteKind {
    Set,     // overwrite the whole document
    Merge,   // set with merge: nested maps merge, only the given fields change; creates if missing
    Update,  // data keys are dotted field paths; fails with NotFound when the document is missing
    Delete,
    Create,  // like Set, but fails with AlreadyExists when the document exists (a claim)
};

// A condition on the document a write applies to, as Cloud Firestore's Commit takes it: when
// the document does not meet it, the write and its whole batch are refused, with Firestore's
// codes: NotFound (it must exist and does not), AlreadyExists (it must not exist and does) or
// FailedPrecondition (it is not, or no longer, the version of that update time).
struct Precondition {
    std::optional<bool> exists;           // it must exist (true) or must not (false)
    std::optional<Timestamp> updateTime;  // it must exist, last changed exactly then
    bool isNone() const { return !exists && !updateTime; }
    friend bool operator==(const Precondition&, const Precondition&) = default;
};

struct Write {
    WriteKind kind = WriteKind::Set;
    QString path;   // document path, already validated
    Document data;  // may hold sentinels (Set, Merge, Update)
    Precondition precondition{};  // Set, Merge and Delete only; Update and Create carry their own
};

// The refusal when `current` (nullopt: missing; else its update time) does not meet it.
Error checkPrecondition(const Precondition& precondition, const std::optional<Timestamp>& current, const QString& path);

// Removes its listener when destroyed or when remove() is called. After that, no callback of the
// listener runs, not even one already queued.
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    explicit ListenerRegistration(std::function<void()> remover) : remover_(std::move(remover)) {}
    ListenerRegistration(ListenerRegistration&& other) noexcept : remover_(std::exchange(other.remover_, nullptr)) {}
    ListenerRegistration& operator=(ListenerRegistration&& other) noexcept
    {
        if (this != &other) {
            remove();
            remover_ = std::exchange(other.remover_, nullptr);
        }
        return *this;
    }
    ListenerRegistration(const ListenerRegistration&) = delete;
    ListenerRegistration& operator=(const ListenerRegistration&) = delete;
    ~ListenerRegistration() { remove(); }

    void remove()
    {
        if (auto r = std::exchange(remover_, nullptr))
            r();
    }
    bool active() const { return remover_ != nullptr; }

private:
    std::function<void()> remover_;
};

using DocumentCallback = std::function<void(const DocumentSnapshot&, const Error&)>;
using QueryCallback = std::function<void(const QuerySnapshot&, const Error&)>;

class DocumentStore {
public:
    static constexpr const char* kServiceName = "document_db";
    virtual ~DocumentStore() = default;

    virtual QCoro::Task<Result<DocumentSnapshot>> getDocument(QString path) = 0;
    virtual QCoro::Task<Result<QuerySnapshot>> runQuery(QuerySpec query) = 0;

    // Applies the writes as one atomic batch. The local effect (and every listener it concerns)
    // happens before commit() returns its task; the task completes when the write is durable
    // (embedded) or acknowledged by the server (cloud), with the error if it was refused.
    virtual QCoro::Task<Error> commit(QList<Write> writes) = 0;

    // Listeners: the first snapshot comes asynchronously after registration (never from inside
    // this call), then one on every change of the result. Callbacks run on the thread that owns
    // the store (the UI thread), one at a time.
    virtual ListenerRegistration listenDocument(QString path, DocumentCallback callback) = 0;
    virtual ListenerRegistration listenQuery(QuerySpec query, QueryCallback callback) = 0;
};

}  // namespace firestore

// Every member moves as plain bytes: a result of tens of thousands of documents opens a gap
// for one more with a single memmove.
Q_DECLARE_TYPEINFO(firestore::DocumentSnapshot, Q_RELOCATABLE_TYPE);
