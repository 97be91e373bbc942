#include "cloud/firestore/remote/proto_writes.h"

#include "cloud/firestore/api/field_path.h"
#include "cloud/firestore/remote/proto_values.h"

namespace firestore::remote {

namespace {

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Walks the data of one write: the plain values go into the fields, every leaf path is noted
// for a merge mask, and the sentinels become transforms or masked deletions.
class WriteParser {
public:
    WriteParser(WriteKind kind, v1::Write* out) : kind_(kind), out_(out) {}

    QList<QStringList> leaves;  // the mask of a merge

    bool parseMap(const QVariantMap& map, const QStringList& prefix, v1::MapValue* fields, QString* error)
    {
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.key().isEmpty())
                return fail(error, QStringLiteral("a field name is empty"));
            if (!parseValue(it.value(), prefix + QStringList{it.key()}, fields, error))
                return false;
        }
        return true;
    }

    // Puts one value at the path (its last segment is a key of fields).
    bool parseValue(const QVariant& value, const QStringList& path, v1::MapValue* fields, QString* error)
    {
        const std::string key = path.last().toStdString();
        if (isSentinel(value))
            return parseSentinel(value.value<Sentinel>(), path, error);
        if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash) {
            const QVariantMap nested = value.toMap();
            v1::Value& slot = (*fields->mutable_fields())[key];
            auto* map = slot.mutable_map_value();
            if (nested.isEmpty()) {
                leaves.append(path);
                return true;
            }
            return parseMap(nested, path, map, error);
        }
        if (!toProtoValue(value, &(*fields->mutable_fields())[key], error))
            return false;
        leaves.append(path);
        return true;
    }

    bool parseSentinel(const Sentinel& sentinel, const QStringList& path, QString* error)
    {
        switch (sentinel.kind) {
        case SentinelKind::DeleteField:
            if (kind_ != WriteKind::Merge && !(kind_ == WriteKind::Update && path.size() == topLevelDepth_))
                return fail(error, QStringLiteral("deleteField() is only allowed at the top level of an update "
                                                  "or in a merge"));
            leaves.append(path);
            return true;
        case SentinelKind::ServerTimestamp: {
            auto* transform = out_->add_update_transforms();
            transform->set_field_path(quoteFieldPath(path).toStdString());
            transform->set_set_to_server_value(v1::DocumentTransform::FieldTransform::REQUEST_TIME);
            return true;
        }
        case SentinelKind::Increment: {
            auto* transform = out_->add_update_transforms();
            transform->set_field_path(quoteFieldPath(path).toStdString());
            return toProtoValue(sentinel.operand, transform->mutable_increment(), error);
        }
        }
        return fail(error, QStringLiteral("unknown sentinel"));
    }

    // Depth of the path named by an update key, where deleteField() is allowed.
    void setTopLevelDepth(qsizetype depth) { topLevelDepth_ = depth; }

private:
    WriteKind kind_;
    v1::Write* out_;
    qsizetype topLevelDepth_ = -1;
};

// The map that holds the last segment of the path, creating the maps on the way.
v1::MapValue* parentMapAt(v1::MapValue* root, const QStringList& path)
{
    v1::MapValue* map = root;
    for (qsizetype i = 0; i + 1 < path.size(); ++i)
        map = (*map->mutable_fields())[path.at(i).toStdString()].mutable_map_value();
    return map;
}

bool parseUpdate(const Write& write, v1::Write* out, QString* error)
{
    WriteParser parser(WriteKind::Update, out);
    auto* fields = out->mutable_update()->mutable_fields();
    auto* mask = out->mutable_update_mask();  // present even when empty: never a full overwrite
    v1::MapValue root;
    for (auto it = write.data.begin(); it != write.data.end(); ++it) {
        const QStringList path = fields::parse(it.key(), error);
        if (path.isEmpty())
            return false;
        parser.setTopLevelDepth(path.size());
        const qsizetype leavesBefore = parser.leaves.size();
        if (!parser.parseValue(it.value(), path, parentMapAt(&root, path), error))
            return false;
        // The mask names the given path itself, not the leaves below it: an update replaces a map
        // value whole. A transform alone adds no mask entry.
        if (!isSentinel(it.value()) || parser.leaves.size() > leavesBefore)
            mask->add_field_paths(quoteFieldPath(path).toStdString());
    }
    *fields = root.fields();
    out->mutable_current_document()->set_exists(true);
    return true;
}

}  // namespace

namespace {

// The write's own precondition, for the kinds that do not carry one of their own.
bool addPrecondition(const Write& write, v1::Write* out, QString* error)
{
    const Precondition& precondition = write.precondition;
    if (precondition.isNone())
        return true;
    if (write.kind == WriteKind::Update || write.kind == WriteKind::Create)
        return fail(error, QStringLiteral("an update or a create carries its own precondition"));
    if (precondition.exists && precondition.updateTime)
        return fail(error, QStringLiteral("a precondition is either on existence or on the update time"));
    if (precondition.updateTime)
        *out->mutable_current_document()->mutable_update_time() = toProtoTimestamp(*precondition.updateTime);
    else
        out->mutable_current_document()->set_exists(*precondition.exists);
    return true;
}

}  // namespace

bool toProtoWrite(const Write& write, const DatabaseId& database, v1::Write* out, QString* error)
{
    const std::string name = database.documentName(write.path).toStdString();
    if (!addPrecondition(write, out, error))
        return false;
    switch (write.kind) {
    case WriteKind::Delete:
        out->set_delete_(name);
        return true;
    case WriteKind::Update:
        out->mutable_update()->set_name(name);
        return parseUpdate(write, out, error);
    case WriteKind::Set:
    case WriteKind::Create:
    case WriteKind::Merge: {
        auto* document = out->mutable_update();
        document->set_name(name);
        WriteParser parser(write.kind, out);
        v1::MapValue fields;
        if (!parser.parseMap(write.data, {}, &fields, error))
            return false;
        *document->mutable_fields() = fields.fields();
        if (write.kind == WriteKind::Merge) {
            auto* mask = out->mutable_update_mask();
            for (const QStringList& leaf : parser.leaves)
                mask->add_field_paths(quoteFieldPath(leaf).toStdString());
        }
        if (write.kind == WriteKind::Create)
            out->mutable_current_document()->set_exists(false);
        return true;
    }
    }
    return fail(error, QStringLiteral("unknown write kind"));
}

}  // namespace firestore::remote
