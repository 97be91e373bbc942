#pragma once

#include "cloud/firestore/api/values.h"

#include <QByteArray>
#include <QString>

namespace firestore {

// One document as the store holds it: its path, its data, the encoded bytes of that data (equal
// bytes mean equal data, types included) and the time of its last change.
struct StoredDocument {
    QString path;
    Document data;
    QByteArray encoded;
    qint64 updateTimeMicros = 0;
};

}  // namespace firestore
