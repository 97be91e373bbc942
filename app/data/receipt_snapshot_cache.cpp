#include "app/data/receipt_snapshot_cache.h"

#include "app/data/serializers.h"

#include <algorithm>

namespace {

// A sale puts its receipt in front of the list before the next snapshot comes: the list keeps
// free room there, so that insertion does not move every receipt of the venue.
constexpr qsizetype kRoomInFront = 16;

}  // namespace

ReceiptSnapshotCache::Entry& ReceiptSnapshotCache::convert(const firestore::DocumentSnapshot& doc, quint64 current)
{
    Entry& entry = _byPath[doc.path];
    // Without a tag nothing says the data is unchanged: convert.
    if (entry.seenIn == 0 || doc.contentTag.isEmpty() || entry.tag != doc.contentTag) {
        ++_lastConverted;
        entry.tag = doc.contentTag;
        auto converted = receiptFromMap(doc.data);
        if (converted) {
            converted->docId = doc.id();
            entry.receipt = std::move(*converted);
            entry.error.clear();
        } else {
            entry.receipt.reset();
            entry.error = converted.error();
        }
    }
    entry.seenIn = current;
    return entry;
}

QList<Receipt> ReceiptSnapshotCache::receiptsOf(const firestore::QuerySnapshot& snapshot, const BadDocument& bad)
{
    const quint64 current = ++_snapshots;
    _lastConverted = 0;
    _lastPatched = false;
    _anyBad = false;
    QList<Receipt> receipts;
    receipts.reserve(kRoomInFront + snapshot.documents.size());
    // Placeholders taken off the front at the end: removing leading elements leaves their room.
    receipts.resize(kRoomInFront);
    for (const firestore::DocumentSnapshot& doc : snapshot.documents) {
        const Entry& entry = convert(doc, current);
        if (entry.receipt) {
            receipts.append(*entry.receipt);
        } else {
            _anyBad = true;
            bad(doc.path, entry.error);
        }
    }
    receipts.remove(0, kRoomInFront);
    // Documents gone from the collection leave the cache.
    if (_byPath.size() > snapshot.documents.size())
        _byPath.removeIf([current](const auto& it) { return it.value().seenIn != current; });
    noteFilled(receipts);
    _largestId = 0;
    for (const Receipt& receipt : std::as_const(receipts))
        _largestId = std::max(_largestId, receipt.id);
    return receipts;
}

void ReceiptSnapshotCache::update(const firestore::QuerySnapshot& snapshot, QList<Receipt>& receipts, const BadDocument& bad,
                                  bool editedInMemory)
{
    if (patch(snapshot, receipts, editedInMemory)) {
        noteFilled(receipts);
        return;
    }
    receipts = receiptsOf(snapshot, bad);
}

void ReceiptSnapshotCache::noteFilled(const QList<Receipt>& receipts)
{
    _filled = true;
    _filledSize = receipts.size();
    _firstDocId = receipts.isEmpty() ? std::nullopt : receipts.first().docId;
    _lastDocId = receipts.isEmpty() ? std::nullopt : receipts.last().docId;
}

bool ReceiptSnapshotCache::patch(const firestore::QuerySnapshot& snapshot, QList<Receipt>& receipts, bool editedInMemory)
{
    // A list that held unreadable documents does not line up with the snapshot's places.
    if (!snapshot.changesKnown || !_filled || _anyBad || receipts.size() < _filledSize)
        return false;
    const qsizetype inFront = receipts.size() - _filledSize;
    if (_filledSize > 0 && (receipts.at(inFront).docId != _firstDocId || receipts.last().docId != _lastDocId))
        return false;
    // Every change must be readable before the list is touched.
    const quint64 current = ++_snapshots;
    _lastConverted = 0;
    QList<Receipt> converted(snapshot.changes.size());
    for (qsizetype i = 0; i < snapshot.changes.size(); ++i) {
        const firestore::DocumentChange& change = snapshot.changes.at(i);
        if (change.type == firestore::DocumentChange::Type::Removed)
            continue;
        const Entry& entry = convert(change.document, current);
        if (!entry.receipt)
            return false;
        converted[i] = *entry.receipt;
    }
    // The sales put in front give way: the snapshot brings them as stored.
    receipts.remove(0, inFront);
    qint64 largest = _largestId;
    for (qsizetype i = 0; i < snapshot.changes.size(); ++i) {
        const firestore::DocumentChange& change = snapshot.changes.at(i);
        if (change.oldIndex >= 0) {
            if (change.oldIndex >= receipts.size() || receipts.at(change.oldIndex).docId != change.document.id())
                return false;  // not the list the changes were made on: it is filled afresh
            receipts.remove(change.oldIndex);
        }
        if (change.type == firestore::DocumentChange::Type::Removed) {
            _byPath.remove(change.document.path);
            continue;
        }
        if (change.newIndex < 0 || change.newIndex > receipts.size())
            return false;
        receipts.insert(change.newIndex, converted.at(i));
        largest = std::max(largest, converted.at(i).id);
    }
    if (receipts.size() != snapshot.documents.size())
        return false;
    // A receipt changed only in memory (an edit that was never stored) does not outlive a
    // snapshot: the list must equal what the store holds, or it is filled afresh. Comparing tens
    // of thousands of receipts costs more than a frame, so only after such an edit.
    for (qsizetype i = 0; editedInMemory && i < receipts.size(); ++i) {
        const auto found = _byPath.constFind(snapshot.documents.at(i).path);
        if (found == _byPath.cend() || !found->receipt || !(*found->receipt == receipts.at(i)))
            return false;
    }
    _largestId = largest;
    _lastPatched = true;
    return true;
}
