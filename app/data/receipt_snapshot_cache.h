#pragma once

// The venue's receipts as converted from the receipts listener's snapshots, keyed by document
// path. A venue holds tens of thousands of receipts and every sale brings a new snapshot of all of
// them: only the documents that are new or whose data changed are converted again.

#include "app/models.h"
#include "cloud/firestore/api/document_store.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class ReceiptSnapshotCache {
public:
    using BadDocument = std::function<void(const QString& path, const QString& error)>;

    // The snapshot's receipts in its order, each with its document id. A document that cannot be
    // read is handed to `bad` (at every snapshot that holds it) and left out.
    QList<Receipt> receiptsOf(const firestore::QuerySnapshot& snapshot, const BadDocument& bad);

    qsizetype size() const { return _byPath.size(); }
    // How many documents the last snapshot had to convert.
    qsizetype lastConverted() const { return _lastConverted; }

private:
    struct Entry {
        QByteArray tag;  // the document's content tag when it was converted
        std::optional<Receipt> receipt;
        QString error;  // why it could not be read, without a receipt
        quint64 seenIn = 0;
    };

    QHash<QString, Entry> _byPath;
    quint64 _snapshots = 0;
    qsizetype _lastConverted = 0;
};
