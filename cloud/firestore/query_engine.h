#pragma once

#include "cloud/firestore/api/document_store.h"
#include "cloud/firestore/stored_document.h"

#include <memory>

namespace firestore {

// Runs a query over documents in memory with the database's semantics:
// - a filter on a field leaves out documents without that field; only values of the filter
//   value's type match (1 == 1.0, as numbers); != also leaves out documents whose field is null;
// - ordering by a field leaves out documents without that field; values of different types
//   order by the type order of values.h;
// - an inequality filter on a field that is not ordered explicitly orders by it (after the
//   explicit orders); ties order by document path, in the direction of the last order;
// - the limit applies after ordering.
class QueryEngine {
public:
    // The documents that match, in query order, at most `limit` of them.
    static QList<StoredDocument> run(const QuerySpec& query, QList<StoredDocument> documents);

    // Whether a document's data passes the query's filters and has every ordered field.
    static bool matches(const QuerySpec& query, const Document& data);

    // The explicit orders followed by the implicit ones of inequality filters.
    static QList<Order> effectiveOrders(const QuerySpec& query);
};

// One query compiled once, for keeping a result in order a document at a time: whether a
// document belongs to it and which of two comes first, exactly as QueryEngine::run decides.
class QueryMatcher {
public:
    explicit QueryMatcher(const QuerySpec& query);
    ~QueryMatcher();
    QueryMatcher(const QueryMatcher&) = delete;
    QueryMatcher& operator=(const QueryMatcher&) = delete;

    bool matches(const Document& data) const;
    // Whether document a comes before document b; both must match.
    bool before(const QString& pathA, const Document& a, const QString& pathB, const Document& b) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace firestore
