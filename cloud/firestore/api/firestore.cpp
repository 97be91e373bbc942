/*
 * Builds requests from paths, filters and writes and hands them to the DocumentStore. An error
 * found while building is stored, not reported at once: references, queries and batches keep their
 * first error, and what is derived from them inherits it. It comes out when an operation runs, as
 * the result of the task or through the listener, and the store is then not called. The store is
 * held as a plain pointer that nothing here deletes, so it must outlive these objects and their
 * running tasks.
 */
#include "cloud/firestore/api/firestore.h"

#include "cloud/firestore/api/resource_path.h"
#include "cloud/firestore/api/validation.h"

#include <QRandomGenerator>
#include <QTimer>

namespace firestore {

namespace {

const Error kNoStore{ErrorCode::FailedPrecondition, QStringLiteral("no document store is set")};

// The coroutines take everything by value, so that a task outlives the reference it came from.
QCoro::Task<Result<DocumentSnapshot>> getDocument(DocumentStore* store, QString path, Error error)
{
    // The stored error is tested before the store pointer, so a bad path is reported as such even
    // when no store is set.
    if (!error.ok())
        co_return Result<DocumentSnapshot>{{}, error};
    if (!store)
        co_return Result<DocumentSnapshot>{{}, kNoStore};
    co_return co_await store->getDocument(std::move(path));
}

QCoro::Task<Result<QuerySnapshot>> runQuery(DocumentStore* store, QuerySpec spec, Error error)
{
    if (!error.ok())
        co_return Result<QuerySnapshot>{{}, error};
    if (!store)
        co_return Result<QuerySnapshot>{{}, kNoStore};
    co_return co_await store->runQuery(std::move(spec));
}

QCoro::Task<Error> commitWrites(DocumentStore* store, QList<Write> writes, Error error)
{
    if (!error.ok())
        co_return error;
    // An empty batch succeeds even without a store.
    if (writes.isEmpty())
        co_return Error{};
    if (!store)
        co_return kNoStore;
    // A QCoro task starts running when it is called, so the store's commit() is entered before the
    // caller gets its task back. That keeps the local effect immediate for callers that do not
    // await.
    co_return co_await store->commit(std::move(writes));
}

// A request that failed before it reached the store still answers its listener once, later.
template <class Snapshot>
ListenerRegistration reportLater(std::function<void(const Snapshot&, const Error&)> callback, Error error)
{
    // The timer and the registration share this flag. Removing or dropping the registration before
    // the timer fires clears it, and the callback is skipped. The timer needs an event loop on the
    // calling thread, and the flag is a plain bool, so the registration must be removed on that
    // same thread.
    auto alive = std::make_shared<bool>(true);
    QTimer::singleShot(0, [alive, callback = std::move(callback), error] {
        if (*alive)
            callback(Snapshot{}, error);
    });
    return ListenerRegistration([alive] { *alive = false; });
}

Write makeWrite(WriteKind kind, const DocumentReference& ref, Document data, Error* error)
{
    // The write is returned even when it is refused, so callers must pass the error on to
    // commitWrites() or keep it in the batch. An error of the reference hides any error in the
    // data, which is then not validated.
    Write write{kind, ref.path(), std::move(data)};
    if (!ref.isValid())
        *error = ref.error();
    else
        *error = validateWrite(write);
    return write;
}

}  // namespace

QString newDocumentId()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The array ends in a zero byte that must not be picked: 63 - 1 = 62 characters. 256 % 62 is
    // 8, so usable is 248, and each character is reached by exactly four byte values.
    constexpr quint32 alphabetSize = sizeof(alphabet) - 1;
    // Bytes of 248 and above are dropped, so that every character is equally likely.
    constexpr quint32 usable = 256 - 256 % alphabetSize;
    QString id;
    id.reserve(20);
    QRandomGenerator* random = QRandomGenerator::system();
    while (id.size() < 20) {
        const quint32 word = random->generate();
        // Each word yields up to four characters, fewer when bytes are dropped; the second size
        // test stops in the middle of a word once 20 are there. Byte 65 gives 65 % 62 = 3, a "D".
        for (int shift = 0; shift < 32 && id.size() < 20; shift += 8) {
            const quint32 byte = (word >> shift) & 0xFF;
            if (byte < usable)
                id.append(QLatin1Char(alphabet[byte % alphabetSize]));
        }
    }
    return id;
}

// --- Firestore

CollectionReference Firestore::collection(const QString& path) const
{
    return CollectionReference(store_, path);
}

DocumentReference Firestore::document(const QString& path) const
{
    return DocumentReference(store_, path);
}

Query Firestore::collectionGroup(const QString& collectionId) const
{
    QuerySpec spec;
    spec.collectionId = collectionId;
    spec.allDescendants = true;
    // parentPath stays empty, which makes the search cover the whole database.
    return Query(store_, spec, paths::checkId(collectionId));
}

WriteBatch Firestore::batch() const
{
    return WriteBatch(store_);
}

// --- DocumentReference

DocumentReference::DocumentReference(DocumentStore* store, const QString& path)
    : store_(store), path_(path), error_(paths::checkDocumentPath(path))
{
}

DocumentReference::DocumentReference(DocumentStore* store, const QString& path, Error error)
    : store_(store), path_(path), error_(error.ok() ? paths::checkDocumentPath(path) : std::move(error))
{
}

QString DocumentReference::id() const
{
    return paths::lastSegment(path_);
}

CollectionReference DocumentReference::parent() const
{
    return CollectionReference(store_, paths::parent(path_), error_);
}

CollectionReference DocumentReference::collection(const QString& relativePath) const
{
    // relativePath may span several segments, such as "products/7/sizes"; the joined path is
    // checked as a whole.
    return CollectionReference(store_, path_ + QLatin1Char('/') + relativePath, error_);
}

QCoro::Task<Result<DocumentSnapshot>> DocumentReference::get() const
{
    return getDocument(store_, path_, error_);
}

QCoro::Task<Error> DocumentReference::set(Document data, SetMode mode, Precondition precondition) const
{
    Error error;
    Write write = makeWrite(mode == SetMode::Merge ? WriteKind::Merge : WriteKind::Set, *this, std::move(data), &error);
    // makeWrite() leaves the precondition empty and has validated the write without it.
    write.precondition = precondition;
    return commitWrites(store_, {write}, error);
}

QCoro::Task<Error> DocumentReference::update(Document fields) const
{
    Error error;
    Write write = makeWrite(WriteKind::Update, *this, std::move(fields), &error);
    return commitWrites(store_, {write}, error);
}

QCoro::Task<Error> DocumentReference::create(Document data) const
{
    Error error;
    Write write = makeWrite(WriteKind::Create, *this, std::move(data), &error);
    return commitWrites(store_, {write}, error);
}

QCoro::Task<Error> DocumentReference::remove() const
{
    Error error;
    Write write = makeWrite(WriteKind::Delete, *this, {}, &error);
    return commitWrites(store_, {write}, error);
}

ListenerRegistration DocumentReference::addSnapshotListener(DocumentCallback callback) const
{
    if (!error_.ok())
        return reportLater<DocumentSnapshot>(std::move(callback), error_);
    if (!store_)
        return reportLater<DocumentSnapshot>(std::move(callback), kNoStore);
    return store_->listenDocument(path_, std::move(callback));
}

// --- Query

Query::Query(DocumentStore* store, QuerySpec spec, Error error) : store_(store), spec_(std::move(spec)), error_(std::move(error))
{
}

Query Query::where(const QString& field, FilterOp op, const QVariant& value) const
{
    // Works on a copy, so a base query can be reused for several variants. The whole spec is
    // validated again after each step, and a step that is refused leaves its error in every query
    // built from it.
    Query next = *this;
    next.spec_.filters.append(Filter{field, op, value});
    if (next.error_.ok())
        next.error_ = validateQuery(next.spec_);
    return next;
}

Query Query::orderBy(const QString& field, Direction direction) const
{
    Query next = *this;
    next.spec_.orders.append(Order{field, direction == Direction::Descending});
    if (next.error_.ok())
        next.error_ = validateQuery(next.spec_);
    return next;
}

Query Query::limit(int count) const
{
    Query next = *this;
    // A second call replaces the count but does not clear an error left by the first.
    next.spec_.limit = count;
    if (next.error_.ok())
        next.error_ = validateQuery(next.spec_);
    return next;
}

QCoro::Task<Result<QuerySnapshot>> Query::get() const
{
    return runQuery(store_, spec_, error_);
}

ListenerRegistration Query::addSnapshotListener(QueryCallback callback) const
{
    if (!error_.ok())
        return reportLater<QuerySnapshot>(std::move(callback), error_);
    if (!store_)
        return reportLater<QuerySnapshot>(std::move(callback), kNoStore);
    return store_->listenQuery(spec_, std::move(callback));
}

// --- CollectionReference

CollectionReference::CollectionReference(DocumentStore* store, const QString& path) : CollectionReference(store, path, Error{})
{
}

CollectionReference::CollectionReference(DocumentStore* store, const QString& path, Error error) : path_(path)
{
    // Fills the fields inherited from Query, so get() and a listener on the reference itself cover
    // the whole collection, without filter or limit.
    store_ = store;
    spec_.parentPath = paths::parent(path);
    spec_.collectionId = paths::lastSegment(path);
    error_ = error.ok() ? paths::checkCollectionPath(path) : std::move(error);
}

DocumentReference CollectionReference::doc(const QString& id) const
{
    // An id with "/" could name a document at another depth: it is refused, not split.
    const Error error = isValid() ? paths::checkId(id) : error_;
    // On "products", the id "7/sizes/2" joins to "products/7/sizes/2", a well-formed document
    // path, so only the error passed along refuses it.
    return DocumentReference(store_, path_ + QLatin1Char('/') + id, error);
}

DocumentReference CollectionReference::doc() const
{
    // Nothing is written or reserved here; the document exists only after a write through the
    // reference.
    return doc(newDocumentId());
}

// --- WriteBatch

WriteBatch& WriteBatch::set(const DocumentReference& ref, Document data, SetMode mode, Precondition precondition)
{
    Error error;
    // Only the path and error of ref are used; the batch commits to its own store. A refused write
    // is appended too, so isEmpty() turns false, and the first error is the one kept.
    writes_.append(makeWrite(mode == SetMode::Merge ? WriteKind::Merge : WriteKind::Set, ref, std::move(data), &error));
    writes_.last().precondition = precondition;
    if (error_.ok())
        error_ = error;
    return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& ref, Document fields)
{
    Error error;
    writes_.append(makeWrite(WriteKind::Update, ref, std::move(fields), &error));
    if (error_.ok())
        error_ = error;
    return *this;
}

WriteBatch& WriteBatch::remove(const DocumentReference& ref)
{
    Error error;
    writes_.append(makeWrite(WriteKind::Delete, ref, {}, &error));
    if (error_.ok())
        error_ = error;
    return *this;
}

WriteBatch& WriteBatch::create(const DocumentReference& ref, Document data)
{
    Error error;
    writes_.append(makeWrite(WriteKind::Create, ref, std::move(data), &error));
    if (error_.ok())
        error_ = error;
    return *this;
}

QCoro::Task<Error> WriteBatch::commit()
{
    // One refused write stops the whole batch. The writes are copied and stay in the batch, so a
    // second commit() sends them again.
    return commitWrites(store_, writes_, error_);
}

}  // namespace firestore
