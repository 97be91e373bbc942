#pragma once

// The venue's receipts as converted from the receipts listener's snapshots, keyed by document
// path. A venue holds tens of thousands of receipts and every sale brings a new snapshot of all of
// them: only the documents that are new or whose data changed are converted again, and when the
// snapshot names its changes, only those receipts move in the list, in place.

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

    // Brings `receipts` to the snapshot's receipts, in its order. When `receipts` is the list this
    // cache filled last (with sales of this register put in front of it since) and the snapshot
    // names its changes, only the changed receipts are converted and moved; the sales put in
    // front give way to the stored receipts. Otherwise the list is filled afresh (receiptsOf).
    // `editedInMemory` says a receipt of the list was changed in memory since the last snapshot:
    // then the whole list is checked against the store, so an edit never stored does not outlive
    // the snapshot.
    void update(const firestore::QuerySnapshot& snapshot, QList<Receipt>& receipts, const BadDocument& bad,
                bool editedInMemory = false);

    qsizetype size() const { return _byPath.size(); }
    // How many documents the last snapshot had to convert.
    qsizetype lastConverted() const { return _lastConverted; }
    // Whether the last update moved only the changed receipts.
    bool lastPatched() const { return _lastPatched; }
    // The largest receipt number of the list when it was last filled, or added since.
    qint64 largestId() const { return _largestId; }

private:
    struct Entry {
        QByteArray tag;  // the document's content tag when it was converted
        std::optional<Receipt> receipt;
        QString error;  // why it could not be read, without a receipt
        quint64 seenIn = 0;
    };

    // The entry of a document, converted again unless its tag says the data is the same.
    Entry& convert(const firestore::DocumentSnapshot& doc, quint64 current);
    bool patch(const firestore::QuerySnapshot& snapshot, QList<Receipt>& receipts, bool editedInMemory);
    void noteFilled(const QList<Receipt>& receipts);

    QHash<QString, Entry> _byPath;
    quint64 _snapshots = 0;
    qsizetype _lastConverted = 0;
    bool _lastPatched = false;
    qint64 _largestId = 0;
    // The list as last filled: how long it was and its first and last document, to tell it again.
    bool _filled = false;
    bool _anyBad = false;
    qsizetype _filledSize = 0;
    std::optional<QString> _firstDocId;
    std::optional<QString> _lastDocId;
};
