/*
 * Turns ids into Firestore references through one chain of calls. owners() and cafes() open the
 * two top-level collections from the client, and owner() and cafe() pick a document in them by id.
 * The accessors for a venue's data each hand a fixed collection name to sub(), which opens it
 * under the document that cafe() returns. The client is the only state and no method changes it,
 * so calls need no order.
 */
#include "app/data/firestore_refs.h"

using firestore::CollectionReference;
using firestore::DocumentReference;

CollectionReference Db::owners() const
{
    return _client.collection(QStringLiteral("owners"));
}

DocumentReference Db::owner(const QString& uid) const
{
    return owners().doc(uid);
}

CollectionReference Db::cafes() const
{
    return _client.collection(QStringLiteral("cafes"));
}

DocumentReference Db::cafe(const QString& cafeId) const
{
    return cafes().doc(cafeId);
}

// With cafeId "42" and name "halls" the path is cafes/42/halls. A change to the nesting here moves
// all the accessors below at once.
CollectionReference Db::sub(const QString& cafeId, const QString& name) const
{
    return cafe(cafeId).collection(name);
}

CollectionReference Db::categories(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("categories"));
}

CollectionReference Db::products(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("products"));
}

CollectionReference Db::ingredients(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("ingredients"));
}

CollectionReference Db::suppliers(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("suppliers"));
}

CollectionReference Db::supplies(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("supplies"));
}

CollectionReference Db::halls(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("halls"));
}

CollectionReference Db::tables(const QString& cafeId) const
{
    // Tables lie beside the halls, at cafes/{cafeId}/tables, not inside a hall's document.
    return sub(cafeId, QStringLiteral("tables"));
}

CollectionReference Db::employees(const QString& cafeId) const
{
    // The collection group query in repository.cpp spells this name again to search all venues.
    // Rename both together, or staff sign-in stops finding the records that are written here.
    return sub(cafeId, QStringLiteral("employees"));
}

CollectionReference Db::clientGroups(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("clientGroups"));
}

CollectionReference Db::clients(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("clients"));
}

CollectionReference Db::accounts(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("accounts"));
}

CollectionReference Db::transactions(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("transactions"));
}

CollectionReference Db::receipts(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("receipts"));
}

CollectionReference Db::shifts(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("shifts"));
}

CollectionReference Db::storages(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("storages"));
}

CollectionReference Db::wastes(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("wastes"));
}

CollectionReference Db::processings(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("processings"));
}

CollectionReference Db::inventories(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("inventories"));
}

CollectionReference Db::promotions(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("promotions"));
}

CollectionReference Db::openChecks(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("openChecks"));
}

CollectionReference Db::voidedChecks(const QString& cafeId) const
{
    return sub(cafeId, QStringLiteral("voidedChecks"));
}
