#pragma once

#include "cloud/firestore/api/values.h"

#include <QList>
#include <QString>

namespace firestore::remote {

// A document as the server holds it, with the server's times. A missing document has
// exists == false and only its path (and the time at which it was found missing).
struct RemoteDocument {
    QString path;  // "cafes/abc/products/7"
    bool exists = false;
    Document data;
    Timestamp createTime;
    Timestamp updateTime;  // the version: it changes on every write of the document
    Timestamp readTime;    // when the server read it (BatchGet, RunQuery); zero from Listen
};

struct QueryResult {
    QList<RemoteDocument> documents;  // in query order
    Timestamp readTime;
};

struct CommitResult {
    Timestamp commitTime;
    QList<Timestamp> updateTimes;          // one per write, in order (the commit time for deletes)
    QList<QVariantList> transformResults;  // per write: the values the server computed
};

}  // namespace firestore::remote
