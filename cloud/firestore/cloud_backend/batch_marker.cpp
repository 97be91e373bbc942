/*
 * Decides which batches carry a marker, and builds and recognises the marker write by its kind,
 * its path and its empty data.
 */
#include "cloud/firestore/cloud_backend/batch_marker.h"

#include "cloud/firestore/api/firestore.h"

namespace firestore::cloud {

namespace {

// Searches nested maps and stops at the first increment; server timestamps and field deletions do
// not count.
bool hasIncrement(const QVariant& value)
{
    if (isSentinel(value))
        return value.value<Sentinel>().kind == SentinelKind::Increment;
    if (value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (hasIncrement(it.value()))
            return true;
    }
    return false;
}

}  // namespace

bool needsMarker(const QList<Write>& writes)
{
    for (const Write& write : writes) {
        if (write.kind == WriteKind::Create || hasIncrement(QVariant(write.data)))
            return true;
    }
    return false;
}

QString newMarkerPath(const QList<Write>& writes)
{
    // A first write to venues/v1/tables/t5 gives venues/v1/batchMarkers/ plus the new id, which
    // makes the four segments that isMarkerWrite() looks for.
    const QStringList segments = writes.value(0).path.split(QLatin1Char('/'));
    return QStringList{segments.value(0), segments.value(1), kMarkerCollection, newDocumentId()}.join(QLatin1Char('/'));
}

Write markerWrite(const QString& markerPath)
{
    return Write{WriteKind::Create, markerPath, {}};
}

bool isMarkerWrite(const Write& write)
{
    const QStringList segments = write.path.split(QLatin1Char('/'));
    return write.kind == WriteKind::Create && write.data.isEmpty() && segments.size() == 4 && segments[2] == kMarkerCollection;
}

}  // namespace firestore::cloud
