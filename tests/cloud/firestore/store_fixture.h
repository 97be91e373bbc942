/*
 * Gives each test its own embedded store and blocking helpers over it. SetUp opens a database file
 * in a temporary folder and builds db_ on the store; the helpers then run a task to its end and
 * return its outcome. commit hands writes to the store directly, while set and read go through
 * db_, and all of them reach the same file. For comparisons, sameDocument checks the encoded
 * bytes, and describe with the PrintTo overloads turns values into text for failure messages.
 */
#pragma once

#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/embedded_store.h"
#include "cloud/firestore/value_codec.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace firestore::testing {

// Text of a document that shows every value's type, for failure messages and exact comparison.
inline QString describe(const QVariant& value)
{
    switch (typeOf(value)) {
    case ValueType::Null: return QStringLiteral("null");
    case ValueType::Boolean: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case ValueType::Number:
        // 1 and 1.0 are equal to the store, so the text has to show which one is held: int(1) or
        // double(1). Seventeen digits are enough to keep any two different doubles apart.
        if (value.typeId() == QMetaType::Double)
            return QStringLiteral("double(%1)").arg(value.toDouble(), 0, 'g', 17);
        return QStringLiteral("int(%1)").arg(value.toLongLong());
    case ValueType::Timestamp: return QStringLiteral("ts(%1)").arg(value.value<Timestamp>().micros);
    case ValueType::String: return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    // Hex keeps zero and unprintable bytes visible.
    case ValueType::Bytes: return QStringLiteral("bytes(%1)").arg(QString::fromLatin1(value.toByteArray().toHex()));
    case ValueType::Array: {
        QStringList parts;
        for (const QVariant& v : value.toList())
            parts.append(describe(v));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case ValueType::Map: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order, so the text does not depend on the order of
        // insertion.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            parts.append(it.key() + QStringLiteral(": ") + describe(it.value()));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case ValueType::Invalid: break;
    }
    return QStringLiteral("<invalid %1>").arg(QLatin1String(value.typeName()));
}

// Keeps a missing document apart from an empty one, which prints as {}.
inline QString describe(const std::optional<Document>& document)
{
    return document ? describe(QVariant(*document)) : QStringLiteral("<missing>");
}

// A store on a real SQLite file in a fresh temporary folder, and the reference API over it.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        store_ = openStore();
        ASSERT_TRUE(store_);
        db_ = Firestore(store_.get());
    }

    QString databaseFile() const { return dir_.filePath(QStringLiteral("store.db")); }

    // Returns null after recording a failure, so the caller has to check the result. A further
    // call opens another store on the same file.
    std::unique_ptr<EmbeddedStore> openStore()
    {
        Error error;
        auto store = EmbeddedStore::open(databaseFile(), &error);
        EXPECT_TRUE(store) << error.toString().toStdString();
        return store;
    }

    Error commit(QList<Write> writes) { return testsupport::runTask(store_->commit(std::move(writes))).value(); }

    Error set(const QString& path, const Document& data, SetMode mode = SetMode::Overwrite)
    {
        return testsupport::runTask(db_.document(path).set(data, mode)).value();
    }

    // The document as stored, nullopt when it does not exist.
    std::optional<Document> read(const QString& path)
    {
        const Result<DocumentSnapshot> result = testsupport::runTask(db_.document(path).get()).value();
        EXPECT_TRUE(result.ok()) << result.error.toString().toStdString();
        if (!result.value.exists)
            return std::nullopt;
        // A document without fields comes back as an empty Document, not as nullopt.
        return result.value.data;
    }

    // The ids of a query's documents, in result order.
    QStringList ids(const Query& query)
    {
        const Result<QuerySnapshot> result = testsupport::runTask(query.get()).value();
        EXPECT_TRUE(result.ok()) << result.error.toString().toStdString();
        QStringList ids;
        for (const DocumentSnapshot& document : result.value.documents)
            ids.append(document.id());
        return ids;
    }

    // The order of these members matters: they are destroyed in reverse, so db_ goes before the
    // store it points to, and the store goes before the folder that holds its file.
    QTemporaryDir dir_;
    std::unique_ptr<EmbeddedStore> store_;
    Firestore db_;
};

// Exact equality: same keys, same values and same types (1 is not 1.0 here).
inline ::testing::AssertionResult sameDocument(const std::optional<Document>& actual, const std::optional<Document>& expected)
{
    // Two missing documents count as the same, and the second test then stops the encoder from
    // dereferencing an empty optional.
    const bool same = actual.has_value() == expected.has_value()
                      && (!actual || codec::encodeDocument(*actual) == codec::encodeDocument(*expected));
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << describe(actual).toStdString() << "\nexpected " << describe(expected).toStdString();
}

}  // namespace firestore::testing

// Readable gtest output for the store's texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
// The overloads stay in the global namespace, where QString is declared, because gtest finds
// PrintTo by argument-dependent lookup.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
