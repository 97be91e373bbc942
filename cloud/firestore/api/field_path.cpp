/*
 * Turns dotted field paths into segment lists and reads, writes or removes the value such a list
 * names inside nested maps. Reading walks by pointer and copies no map. Writing and removing
 * recurse: a child map is taken out of its slot, changed one level deeper and put back on the way
 * up.
 */
#include "cloud/firestore/api/field_path.h"

namespace firestore::fields {

QStringList parse(const QString& dotted, QString* error)
{
    // An empty string splits into one empty segment, so an empty path fails here too and an empty
    // result means failure.
    const QStringList segments = dotted.split(QLatin1Char('.'));
    for (const QString& segment : segments) {
        if (segment.isEmpty()) {
            if (error)
                *error = QStringLiteral("the field path \"%1\" has an empty segment").arg(dotted);
            return {};
        }
    }
    return segments;
}

const QVariant* find(const Document& document, const QStringList& path)
{
    const Document* map = &document;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const auto it = map->constFind(path.at(i));
        if (it == map->constEnd())
            return nullptr;
        if (i + 1 == path.size())
            return &it.value();
        if (it.value().typeId() != QMetaType::QVariantMap)
            return nullptr;
        // The type check above makes this cast valid; the pointer leads into the document's own
        // storage.
        map = static_cast<const Document*>(it.value().constData());
    }
    return nullptr;
}

namespace {

void setFrom(Document& map, const QStringList& path, qsizetype index, const QVariant& value)
{
    const QString& key = path.at(index);
    if (index + 1 == path.size()) {
        map.insert(key, value);
        return;
    }
    // A missing key is inserted as null here and then becomes an empty map: setting "a.b" in an
    // empty document gives {a: {b: value}}.
    QVariant& slot = map[key];
    Document child = slot.typeId() == QMetaType::QVariantMap ? slot.toMap() : Document();
    slot = QVariant();  // drop the shared copy so that the child map detaches cheaply
    setFrom(child, path, index + 1, value);
    slot = child;
}

void removeFrom(Document& map, const QStringList& path, qsizetype index)
{
    const QString& key = path.at(index);
    if (index + 1 == path.size()) {
        map.remove(key);
        return;
    }
    auto it = map.find(key);
    if (it == map.end() || it.value().typeId() != QMetaType::QVariantMap)
        return;
    Document child = it.value().toMap();
    it.value() = QVariant();
    removeFrom(child, path, index + 1);
    // The child goes back even when it is now empty: removing "a.b" from {a: {b: 1}} leaves {a:
    // {}}.
    it.value() = child;
}

}  // namespace

void set(Document& document, const QStringList& path, const QVariant& value)
{
    if (!path.isEmpty())
        setFrom(document, path, 0, value);
}

void remove(Document& document, const QStringList& path)
{
    if (!path.isEmpty())
        removeFrom(document, path, 0);
}

}  // namespace firestore::fields
