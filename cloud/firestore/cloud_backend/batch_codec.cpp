/*
 * Turns a list of writes into bytes for the mutation queue and back. Encoding splits each write
 * into plain data and a list of sentinels with their key paths; decoding rebuilds the plain data
 * first and then sets each sentinel at its path. The two functions share the key names and the
 * integer values of the enums, so a change to either side must still read rows already stored.
 */
#include "cloud/firestore/cloud_backend/batch_codec.h"

#include "cloud/firestore/api/field_path.h"
#include "cloud/firestore/value_codec.h"

namespace firestore::cloud {

namespace {

// Moves every sentinel out of the map (recursively) into `sentinels` as {keys, kind, operand}.
QVariantMap withoutSentinels(const QVariantMap& data, const QStringList& prefix, QVariantList& sentinels)
{
    // For {n: 5, stats: {count: increment(1)}} the result is {n: 5, stats: {}}, and sentinels
    // gains one entry with keys [stats, count] and operand 1. The emptied map stays in place.
    QVariantMap plain;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        // The path is kept as a list, not joined with dots, so a key that itself contains a dot,
        // as in an update of "a.b", remains one segment.
        const QStringList keys = prefix + QStringList{it.key()};
        if (isSentinel(it.value())) {
            const Sentinel sentinel = it.value().value<Sentinel>();
            // The kind is stored as its number (Increment 0, ServerTimestamp 1, DeleteField 2), so
            // reordering SentinelKind would change the meaning of queued batches.
            sentinels.append(QVariantMap{{QStringLiteral("keys"), QVariant(QVariantList(keys.begin(), keys.end()))},
                                         {QStringLiteral("kind"), QVariant::fromValue(qint64(sentinel.kind))},
                                         {QStringLiteral("operand"), sentinel.operand}});
        } else if (it.value().typeId() == QMetaType::QVariantMap) {
            plain.insert(it.key(), withoutSentinels(it.value().toMap(), keys, sentinels));
        } else {
            plain.insert(it.key(), it.value());
        }
    }
    return plain;
}

}  // namespace

QByteArray encodeBatch(const QList<Write>& writes)
{
    QVariantList list;
    for (const Write& write : writes) {
        QVariantList sentinels;
        const QVariantMap data = withoutSentinels(write.data, {}, sentinels);
        QVariantMap entry{{QStringLiteral("kind"), QVariant::fromValue(qint64(write.kind))},
                          {QStringLiteral("path"), write.path},
                          {QStringLiteral("data"), data},
                          {QStringLiteral("sentinels"), sentinels}};
        // Only a conditioned write has these keys: batches stored before them read as before.
        if (write.precondition.exists)
            entry.insert(QStringLiteral("exists"), *write.precondition.exists);
        // Stored as a plain integer of microseconds; decoding wraps it in a Timestamp again.
        if (write.precondition.updateTime)
            entry.insert(QStringLiteral("updateTime"), QVariant::fromValue(write.precondition.updateTime->micros));
        list.append(entry);
    }
    // The codec takes a document, so the list is wrapped in a map with a single key. The list
    // keeps the order of the writes.
    return codec::encodeDocument(Document{{QStringLiteral("writes"), list}});
}

bool decodeBatch(const QByteArray& bytes, QList<Write>* writes)
{
    Document document;
    if (!codec::decodeDocument(bytes, &document))
        return false;
    const QVariant list = document.value(QStringLiteral("writes"));
    // A missing key gives an invalid QVariant and is refused here, while an empty list decodes to
    // an empty batch.
    if (list.typeId() != QMetaType::QVariantList)
        return false;
    // A failure further down returns with the writes decoded so far still in the list, so callers
    // may use it only after true.
    writes->clear();
    for (const QVariant& item : list.toList()) {
        const QVariantMap map = item.toMap();
        const qint64 kind = map.value(QStringLiteral("kind")).toLongLong();
        // The range is checked before the cast, so that a damaged number never becomes a
        // WriteKind. It relies on Set being the first enumerator and Create the last.
        if (kind < qint64(WriteKind::Set) || kind > qint64(WriteKind::Create))
            return false;
        Write write{WriteKind(kind), map.value(QStringLiteral("path")).toString(), map.value(QStringLiteral("data")).toMap()};
        for (const QVariant& entry : map.value(QStringLiteral("sentinels")).toList()) {
            const QVariantMap sentinelMap = entry.toMap();
            QStringList keys;
            for (const QVariant& key : sentinelMap.value(QStringLiteral("keys")).toList())
                keys.append(key.toString());
            const qint64 sentinelKind = sentinelMap.value(QStringLiteral("kind")).toLongLong();
            // An empty key list would name no field to put the sentinel in, so it counts as
            // damage, like an unknown kind.
            if (keys.isEmpty() || sentinelKind < qint64(SentinelKind::Increment) || sentinelKind > qint64(SentinelKind::DeleteField))
                return false;
            const Sentinel sentinel{SentinelKind(sentinelKind), sentinelMap.value(QStringLiteral("operand"))};
            // Reverses the split: keys [stats, count] put the sentinel back under stats in the
            // plain data.
            fields::set(write.data, keys, QVariant::fromValue(sentinel));
        }
        // Presence of the key is tested apart from its value, because exists = false is a real
        // condition and differs from having none.
        if (map.contains(QStringLiteral("exists")))
            write.precondition.exists = map.value(QStringLiteral("exists")).toBool();
        if (map.contains(QStringLiteral("updateTime")))
            write.precondition.updateTime = Timestamp{map.value(QStringLiteral("updateTime")).toLongLong()};
        writes->append(std::move(write));
    }
    return true;
}

}  // namespace firestore::cloud
