#pragma once

// An open check as the document that every register of the venue shares
// (cafes/{cafeId}/openChecks/{key}), and back.
//
// Fields: "number", "orderType", "hallId", "tableId", "guests", "openedAtIso", "seatedAtIso"
// (ISO-8601 local time without a zone), "clientId", "comment" and "lines" (maps "productId",
// "name", "price", "cost", "qty", "modification", "comment" and "lineId"). The writer adds "rev"
// and "device"; the repository adds "updatedAt".
//
// Reading is lenient: a missing value, or one of another kind than written, takes its default;
// integers accept any finite number (truncated toward zero). A line whose quantity is not a
// finite number is left out, so it can never reach money or stock.

#include "app/register/check_doc.h"

#include <QString>
#include <QVariantMap>

class AppState;

// The check's content fields (everything but "rev" and "device").
QVariantMap openCheckToMap(const CheckDoc& check);

// A deterministic text of the content fields: equal texts mean equal content. Only compared with
// texts made in the same program run.
QString openCheckContentText(const CheckDoc& check);

// A new check from a stored document: its number, key = docId, "rev", then the content.
// `openedAt` is the fallback when the document holds no readable opening time.
CheckDoc openCheckFromMap(const QVariantMap& map, const AppState& app, const QString& docId);

// Overwrites the check's content with the document's; number, key and rev stay. Lines of known
// products take the catalogue's current product; others a stand-in built from the stored name,
// price and cost. Lines keep their ids: the stored "lineId", or for a document without one, the
// id of the line at the same position when it holds the same product and modification.
void applyOpenCheckMap(CheckDoc& check, const QVariantMap& map, const AppState& app);

// The document's "rev" (0 when absent or unreadable).
qint64 openCheckRev(const QVariantMap& map);

// ISO-8601 local time with milliseconds, no zone ("2024-05-15T14:30:00.000").
QString isoLocalText(const QDateTime& time);
// A local date-time from ISO-8601 text; none when it is not one.
std::optional<QDateTime> parseIsoLocalText(const QString& text);
