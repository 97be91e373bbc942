#pragma once

// Builds the references to the collections and documents of the database: the top-level
// "owners" and "cafes", a venue document, and the collections under it. Building a reference
// reads and writes nothing. Ids are used as given: a record's document id is its id in decimal
// (QString::number), an employee's is its authentication user id.

#include "cloud/firestore/api/firestore.h"

#include <QString>

class Db {
public:
    explicit Db(firestore::Firestore client) : _client(client) {}

    const firestore::Firestore& client() const { return _client; }

    firestore::CollectionReference owners() const;
    firestore::DocumentReference owner(const QString& uid) const;
    firestore::CollectionReference cafes() const;
    firestore::DocumentReference cafe(const QString& cafeId) const;
    // The collection `name` inside cafes/{cafeId}.
    firestore::CollectionReference sub(const QString& cafeId, const QString& name) const;

    firestore::CollectionReference categories(const QString& cafeId) const;
    firestore::CollectionReference products(const QString& cafeId) const;
    firestore::CollectionReference ingredients(const QString& cafeId) const;
    firestore::CollectionReference suppliers(const QString& cafeId) const;
    firestore::CollectionReference supplies(const QString& cafeId) const;
    firestore::CollectionReference halls(const QString& cafeId) const;
    firestore::CollectionReference tables(const QString& cafeId) const;
    firestore::CollectionReference employees(const QString& cafeId) const;
    firestore::CollectionReference clientGroups(const QString& cafeId) const;
    firestore::CollectionReference clients(const QString& cafeId) const;
    firestore::CollectionReference accounts(const QString& cafeId) const;
    firestore::CollectionReference transactions(const QString& cafeId) const;
    firestore::CollectionReference receipts(const QString& cafeId) const;
    firestore::CollectionReference shifts(const QString& cafeId) const;
    firestore::CollectionReference storages(const QString& cafeId) const;
    firestore::CollectionReference wastes(const QString& cafeId) const;
    firestore::CollectionReference processings(const QString& cafeId) const;
    firestore::CollectionReference inventories(const QString& cafeId) const;
    firestore::CollectionReference promotions(const QString& cafeId) const;
    firestore::CollectionReference openChecks(const QString& cafeId) const;
    firestore::CollectionReference voidedChecks(const QString& cafeId) const;

private:
    firestore::Firestore _client;
};
