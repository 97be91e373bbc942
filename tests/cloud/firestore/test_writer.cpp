// A second process for the tests: opens the database file given first and sets {"n": value} on
// every document path given after the value, in one batch.
#include "cloud/firestore/api/firestore.h"
#include "cloud/firestore/embedded_store.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace {

QCoro::Task<int> run(firestore::Firestore db, QStringList paths, qint64 value)
{
    firestore::WriteBatch batch = db.batch();
    for (const QString& path : paths)
        batch.set(db.document(path), {{"n", value}, {"writer", QStringLiteral("helper")}});
    const firestore::Error error = co_await batch.commit();
    if (!error.ok()) {
        QTextStream(stderr) << error.toString() << '\n';
        co_return 1;
    }
    co_return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        QTextStream(stderr) << "usage: firestore_test_writer <database> <value> <document path>...\n";
        return 2;
    }
    firestore::Error error;
    auto store = firestore::EmbeddedStore::open(args.at(1), &error);
    if (!store) {
        QTextStream(stderr) << error.toString() << '\n';
        return 1;
    }
    // Started from the running event loop, so that a task that completes at once can end it.
    QTimer::singleShot(0, &app, [&] {
        run(firestore::Firestore(store.get()), args.mid(3), args.at(2).toLongLong()).then([](int code) { QCoreApplication::exit(code); });
    });
    return app.exec();
}
