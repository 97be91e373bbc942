#pragma once

// A change that one register made to an open check, applied to the newer version that another
// register stored meanwhile: nothing either register added is lost.

#include <QVariantMap>

// `base` is the stored version this register changed (fields of openCheckToMap; empty when it
// knows none), `local` its check now, `remote` the newer stored version. Lines are matched by
// their "lineId": a line added on either side stays, a quantity change adds to the other side's
// quantity, a line removed on one side is removed; a field this register changed takes its value,
// every other field the newer version's. The check's number is the newer version's.
QVariantMap mergeOpenCheck(const QVariantMap& base, const QVariantMap& local, const QVariantMap& remote);
