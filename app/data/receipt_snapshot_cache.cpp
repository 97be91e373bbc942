#include "app/data/receipt_snapshot_cache.h"

#include "app/data/serializers.h"

namespace {

// A sale puts its receipt in front of the list before the next snapshot comes: the list keeps
// free room there, so that insertion does not move every receipt of the venue.
constexpr qsizetype kRoomInFront = 16;

}  // namespace

QList<Receipt> ReceiptSnapshotCache::receiptsOf(const firestore::QuerySnapshot& snapshot, const BadDocument& bad)
{
    const quint64 current = ++_snapshots;
    _lastConverted = 0;
    QList<Receipt> receipts;
    receipts.reserve(kRoomInFront + snapshot.documents.size());
    // Placeholders taken off the front at the end: removing leading elements leaves their room.
    receipts.resize(kRoomInFront);
    for (const firestore::DocumentSnapshot& doc : snapshot.documents) {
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
        if (entry.receipt)
            receipts.append(*entry.receipt);
        else
            bad(doc.path, entry.error);
    }
    receipts.remove(0, kRoomInFront);
    // Documents gone from the collection leave the cache.
    if (_byPath.size() > snapshot.documents.size())
        _byPath.removeIf([current](const auto& it) { return it.value().seenIn != current; });
    return receipts;
}
