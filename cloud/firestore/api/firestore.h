#pragma once

#include "cloud/firestore/api/document_store.h"

// The application's view of the document database, shaped like Cloud Firestore's client:
//
//   firestore::Firestore db(store);
//   auto products = db.collection("cafes").doc(cafeId).collection("products");
//   co_await products.doc("7").set(productToMap(p));
//   auto reg = products.orderBy("name").addSnapshotListener([](auto& snap, auto& err) { ... });
//
// References are cheap values. A reference built from a bad path (an empty segment, ".", "..",
// a "/" inside an id, a collection path where a document is meant or the reverse) is invalid:
// every operation on it fails with InvalidArgument and writes nothing.
namespace firestore {

class CollectionReference;
class DocumentReference;
class Query;
class WriteBatch;

enum class SetMode { Overwrite, Merge };
enum class Direction { Ascending, Descending };

// 20 characters of [A-Za-z0-9] from a secure random source.
QString newDocumentId();

class Firestore {
public:
    Firestore() = default;
    explicit Firestore(DocumentStore* store) : store_(store) {}

    DocumentStore* store() const { return store_; }
    CollectionReference collection(const QString& path) const;
    DocumentReference document(const QString& path) const;
    // Every collection named collectionId, at any depth.
    Query collectionGroup(const QString& collectionId) const;
    WriteBatch batch() const;

private:
    DocumentStore* store_ = nullptr;
};

class DocumentReference {
public:
    DocumentReference() = default;
    DocumentReference(DocumentStore* store, const QString& path);
    // A reference that carries the given error (when it is not Ok) instead of checking the path.
    DocumentReference(DocumentStore* store, const QString& path, Error error);

    bool isValid() const { return error_.ok(); }
    Error error() const { return error_; }
    QString path() const { return path_; }
    QString id() const;
    CollectionReference parent() const;
    CollectionReference collection(const QString& relativePath) const;
    DocumentStore* store() const { return store_; }

    QCoro::Task<Result<DocumentSnapshot>> get() const;
    // With a precondition, refused (FailedPrecondition) unless the document meets it: the way to
    // write "on condition of the version it was read at" (snapshot.updateTime).
    QCoro::Task<Error> set(Document data, SetMode mode = SetMode::Overwrite, Precondition precondition = {}) const;
    // Keys are dotted field paths ("loyalty.earnPct"). Fails with NotFound on a missing document.
    QCoro::Task<Error> update(Document fields) const;
    QCoro::Task<Error> remove() const;
    // Writes the document only if it does not exist yet; AlreadyExists otherwise.
    QCoro::Task<Error> create(Document data) const;
    ListenerRegistration addSnapshotListener(DocumentCallback callback) const;

private:
    DocumentStore* store_ = nullptr;
    QString path_;
    Error error_;
};

class Query {
public:
    Query() = default;
    Query(DocumentStore* store, QuerySpec spec, Error error = {});

    Query where(const QString& field, FilterOp op, const QVariant& value) const;
    Query whereEqualTo(const QString& field, const QVariant& value) const { return where(field, FilterOp::Equal, value); }
    Query orderBy(const QString& field, Direction direction = Direction::Ascending) const;
    Query limit(int count) const;

    const QuerySpec& spec() const { return spec_; }
    bool isValid() const { return error_.ok(); }
    Error error() const { return error_; }
    DocumentStore* store() const { return store_; }

    QCoro::Task<Result<QuerySnapshot>> get() const;
    ListenerRegistration addSnapshotListener(QueryCallback callback) const;

protected:
    DocumentStore* store_ = nullptr;
    QuerySpec spec_;
    Error error_;
};

class CollectionReference : public Query {
public:
    CollectionReference() = default;
    CollectionReference(DocumentStore* store, const QString& path);
    // A reference that carries the given error (when it is not Ok) instead of checking the path.
    CollectionReference(DocumentStore* store, const QString& path, Error error);

    QString path() const { return path_; }
    QString id() const { return spec_.collectionId; }
    DocumentReference doc(const QString& id) const;
    // A reference with a new generated id.
    DocumentReference doc() const;

private:
    QString path_;
};

// Writes applied together or not at all; several writes to one document apply in order.
class WriteBatch {
public:
    WriteBatch() = default;
    explicit WriteBatch(DocumentStore* store) : store_(store) {}

    WriteBatch& set(const DocumentReference& ref, Document data, SetMode mode = SetMode::Overwrite,
                    Precondition precondition = {});
    WriteBatch& update(const DocumentReference& ref, Document fields);
    WriteBatch& remove(const DocumentReference& ref);
    WriteBatch& create(const DocumentReference& ref, Document data);
    bool isEmpty() const { return writes_.isEmpty(); }

    // Fails with InvalidArgument (nothing written) when any reference or value was invalid.
    QCoro::Task<Error> commit();

private:
    DocumentStore* store_ = nullptr;
    QList<Write> writes_;
    Error error_;
};

}  // namespace firestore
