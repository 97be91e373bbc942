/*
 * Replays an acknowledged batch over the cached documents to work out what the server now holds.
 * Each write is applied to the running state of its path, and the values the server computed are
 * then laid over the fields of its transforms, so a later write to the same path builds on the
 * earlier result. Paths whose whole content never became known are listed for a refresh.
 */
#include "cloud/firestore/cloud_backend/acknowledged_documents.h"

#include "cloud/firestore/api/field_path.h"
#include "cloud/firestore/remote/proto_values.h"
#include "cloud/firestore/remote/proto_writes.h"
#include "cloud/firestore/write_applier.h"

#include <QHash>

namespace firestore::cloud {

namespace {

// The field path of every increment and server timestamp of the data, keyed by the quoted form
// that the protocol uses for the transform.
void collectTransforms(const QVariant& value, const QStringList& path, QHash<QString, QStringList>* out)
{
    if (isSentinel(value)) {
        if (value.value<Sentinel>().kind != SentinelKind::DeleteField)
            out->insert(remote::quoteFieldPath(path), path);
        return;
    }
    if (value.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        collectTransforms(it.value(), path + QStringList{it.key()}, out);
}

QHash<QString, QStringList> transformPaths(const Write& write)
{
    QHash<QString, QStringList> paths;
    for (auto it = write.data.constBegin(); it != write.data.constEnd(); ++it) {
        // The keys of an update are field paths, so a.b leads to {a, b}; for the other kinds a key
        // is one literal field name, dots included.
        const QStringList start = write.kind == WriteKind::Update ? fields::parse(it.key(), nullptr) : QStringList{it.key()};
        collectTransforms(it.value(), start, &paths);
    }
    return paths;
}

// Puts the server's computed values where the write's transforms were.
void placeTransformResults(const Write& write, const QVariantList& results, const remote::DatabaseId& database, Document* document)
{
    if (results.isEmpty())
        return;
    google::firestore::v1::Write proto;
    // The write is converted again only to learn the order of its transforms: results come by
    // position, so results.at(i) belongs to update_transforms(i).
    if (!remote::toProtoWrite(write, database, &proto, nullptr))
        return;
    const QHash<QString, QStringList> paths = transformPaths(write);
    for (int i = 0; i < proto.update_transforms_size() && i < results.size(); ++i) {
        const auto it = paths.constFind(QString::fromStdString(proto.update_transforms(i).field_path()));
        if (it != paths.constEnd())
            fields::set(*document, *it, results.at(i));
    }
}

}  // namespace

AcknowledgedDocuments acknowledgedDocuments(const QList<Write>& writes, const remote::CommitResult& result,
                                            const remote::DatabaseId& database, const CachedLookup& cached)
{
    AcknowledgedDocuments out;
    QHash<QString, std::optional<Document>> current;
    QHash<QString, bool> known;  // the document's whole content is known
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const Write& write = writes.at(i);
        if (!current.contains(write.path)) {
            // The cache is asked once per path; later writes of the batch to that path start from
            // what the earlier ones left in current.
            std::optional<StoredDocument> stored = cached(write.path);
            known.insert(write.path, stored.has_value());
            current.insert(write.path, stored ? std::optional<Document>(stored->data) : std::nullopt);
        }
        const bool replaces = write.kind == WriteKind::Set || write.kind == WriteKind::Create || write.kind == WriteKind::Delete;
        // A replacing write settles the content even when the cache held nothing, while a merge or
        // update leaves this flag as it was.
        if (replaces)
            known[write.path] = true;
        Result<std::optional<Document>> applied = applyWrite(current.value(write.path), write, result.commitTime);
        if (!applied.ok())
            continue;  // an update of a document the cache did not hold: the server had it
        if (applied.value)
            placeTransformResults(write, result.transformResults.value(i), database, &*applied.value);
        current[write.path] = std::move(applied.value);
        out.updateTimes[write.path] = result.updateTimes.value(i, result.commitTime).micros;
    }
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        // An update of an uncached document leaves nullopt here, so its path is listed without an
        // entry in documents; a merge that could be applied gives its partial document, with
        // update time 0.
        if (!known.value(it.key())) {
            out.toRefresh.append(it.key());
            out.updateTimes[it.key()] = 0;
            if (!it.value())
                continue;  // nothing to show until the server's copy comes
        }
        out.documents.insert(it.key(), it.value());
    }
    return out;
}

}  // namespace firestore::cloud
