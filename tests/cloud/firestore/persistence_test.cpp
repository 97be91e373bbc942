// The database file: durability across reopening, damaged files, and two processes on one file.
#include "store_fixture.h"

#include "cloud/firestore/local_store.h"
#include "cloud/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QFile>
#include <QProcess>
#include <sqlite3.h>

namespace firestore {
namespace {

using testing::sameDocument;
using testing::StoreTest;
using testsupport::waitUntil;

// A file that cannot be opened reads as empty.
QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(StoreTest, DocumentsSurviveReopeningWithTheirTypes)
{
    // Holds pairs that a careless format would merge: the integer 1 and the double 1.0, a string
    // and a byte array. The last two sit in a list inside a map, so nested values must keep their
    // types as well.
    const Document written{{"i", QVariant::fromValue(qint64(1))}, {"d", 1.0}, {"t", QVariant::fromValue(Timestamp{1700000000123456})},
                           {"m", QVariantMap{{"list", QVariantList{QStringLiteral("a"), QByteArray("b")}}}}};
    ASSERT_TRUE(set(QStringLiteral("cafes/c1"), written).ok());
    // Closes the old store before opening the file again, so the document read below comes from
    // disk and not from memory.
    store_.reset();
    store_ = openStore();
    ASSERT_TRUE(store_);
    // The old db_ was built on the store that is now gone, and read() needs one on the new store.
    db_ = Firestore(store_.get());
    EXPECT_TRUE(sameDocument(read(QStringLiteral("cafes/c1")), written));
}

TEST_F(StoreTest, AFileThatIsNotADatabaseIsRefusedAndLeftAlone)
{
    store_.reset();
    const QString fileName = dir_.filePath(QStringLiteral("garbage.db"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Larger than a database header and without SQLite's signature at its start.
    file.write(QByteArray(8192, 'x'));
    file.close();
    const QByteArray before = fileBytes(fileName);

    Error error;
    // A failed open returns null and explains itself through the error, which must name the file
    // so that the user can find it.
    EXPECT_EQ(EmbeddedStore::open(fileName, &error), nullptr);
    EXPECT_EQ(error.code, ErrorCode::DataLoss) << error.toString().toStdString();
    EXPECT_TRUE(error.message.contains(fileName)) << error.message.toStdString();
    // Compares all bytes: the file must not be repaired, emptied or replaced by a new database.
    EXPECT_EQ(fileBytes(fileName), before);
}

TEST_F(StoreTest, ADamagedDatabaseIsRefusedAndLeftAlone)
{
    // Enough documents to fill several pages, then overwrite pages in the middle of the file.
    WriteBatch batch = db_.batch();
    // All 300 documents go into one batch, so they are committed together.
    for (int i = 0; i < 300; ++i)
        batch.set(db_.document(QStringLiteral("items/%1").arg(i)), {{"text", QString(100, QLatin1Char('a' + i % 26))}, {"n", i}});
    ASSERT_TRUE(testsupport::runTask(batch.commit()).value().ok());
    store_.reset();  // the last connection folds the WAL into the file

    QFile file(databaseFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Makes sure the damage lies inside the file: it covers bytes 8192 to 20479, and the file must
    // be longer than 24576.
    ASSERT_GT(file.size(), 4096 * 6);
    // The first two blocks of 4096 bytes stay intact, so the file still starts like a proper
    // database and the damage shows only to a check that looks beyond the header.
    file.seek(4096 * 2);
    file.write(QByteArray(4096 * 3, char(0x5A)));
    file.close();
    // Taken after the damage was done, so the comparison at the end sees only what open() itself
    // changed.
    const QByteArray before = fileBytes(databaseFile());

    Error error;
    EXPECT_EQ(EmbeddedStore::open(databaseFile(), &error), nullptr);
    EXPECT_EQ(error.code, ErrorCode::DataLoss) << error.toString().toStdString();
    EXPECT_EQ(fileBytes(databaseFile()), before);
}

TEST_F(StoreTest, UnreadableOrNewerFilesGiveAClearError)
{
    store_.reset();
    Error error;
    EXPECT_EQ(EmbeddedStore::open(dir_.path(), &error), nullptr);  // a folder, not a file
    EXPECT_FALSE(error.ok());
    EXPECT_TRUE(error.message.contains(dir_.path()));

    // A file written by a later version of the schema is not touched.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(databaseFile().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    // Cleared so that the code checked next can only come from the second attempt.
    error = {};
    EXPECT_EQ(EmbeddedStore::open(databaseFile(), &error), nullptr);
    // Not DataLoss: the file is sound, only its version is too high for this program.
    EXPECT_EQ(error.code, ErrorCode::FailedPrecondition);
}

// Runs the helper program that opens the same file and commits one batch.
bool runWriter(const QString& databaseFile, const QStringList& documentPaths, int value)
{
    QProcess writer;
    // The helper takes the file, the value and then one or more document paths.
    writer.start(QStringLiteral(TEST_WRITER), QStringList{databaseFile, QString::number(value)} + documentPaths);
    // After 20 seconds a hanging helper is killed, so that it does not go on holding the database.
    if (!writer.waitForFinished(20000)) {
        writer.kill();
        return false;
    }
    // ADD_FAILURE records the helper's own error text without leaving the function; the false
    // returned below then stops the caller at its ASSERT_TRUE.
    if (writer.exitCode() != 0)
        ADD_FAILURE() << writer.readAllStandardError().toStdString();
    // The exit code means something only after a normal end, so a crash is ruled out as well.
    return writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
}

TEST_F(StoreTest, AWriteOfAnotherProcessReachesTheListeners)
{
    ASSERT_TRUE(set(QStringLiteral("cafes/c1/openChecks/k0"), {{"n", 0}}).ok());
    QList<QStringList> querySnapshots;
    ListenerRegistration queryRegistration =
        db_.collection(QStringLiteral("cafes/c1/openChecks")).orderBy("n").addSnapshotListener([&](const QuerySnapshot& snapshot, const Error& error) {
            EXPECT_TRUE(error.ok());
            QStringList ids;
            for (const DocumentSnapshot& document : snapshot.documents)
                ids.append(document.id());
            querySnapshots.append(ids);
        });
    // -1 stands for no snapshot yet, which keeps it apart from the 0 that a missing document
    // gives.
    qint64 documentValue = -1;
    ListenerRegistration documentRegistration =
        db_.document(QStringLiteral("cafes/c1")).addSnapshotListener([&](const DocumentSnapshot& snapshot, const Error&) {
            documentValue = snapshot.exists ? snapshot.data.value("n").toLongLong() : 0;
        });
    ASSERT_TRUE(waitUntil([&] { return querySnapshots.size() == 1 && documentValue == 0; }));

    // One batch of the other process: both new checks arrive in one snapshot.
    ASSERT_TRUE(runWriter(databaseFile(), {QStringLiteral("cafes/c1/openChecks/k1"), QStringLiteral("cafes/c1/openChecks/k2")}, 7));
    // Had the two checks come separately, the second snapshot would hold just k0 and one of them.
    ASSERT_TRUE(waitUntil([&] { return querySnapshots.size() == 2; }));
    EXPECT_EQ(querySnapshots.last(), QStringList({"k0", "k1", "k2"}));

    ASSERT_TRUE(runWriter(databaseFile(), {QStringLiteral("cafes/c1")}, 9));
    ASSERT_TRUE(waitUntil([&] { return documentValue == 9; }));

    // Own writes after foreign ones still reach the listeners once.
    ASSERT_TRUE(set(QStringLiteral("cafes/c1/openChecks/k3"), {{"n", 8}}).ok());
    ASSERT_TRUE(waitUntil([&] { return querySnapshots.size() == 3; }));
    // Lets a repeated delivery show itself: the store's own write must not be reported again as a
    // foreign one.
    testsupport::drainEvents(10);
    EXPECT_EQ(querySnapshots.size(), 3);
    EXPECT_EQ(querySnapshots.last(), QStringList({"k0", "k1", "k2", "k3"}));
}


// The database holds PIN hashes and client phones: no other local user may read it, whether the
// file is new or was left readable by an earlier version.
TEST_F(StoreTest, TheDatabaseAndItsCompanionFilesAreTheUsersOnly)
{
    // What the old file is opened up to: reading and writing for group and others, on top of what
    // it already has.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ReadUser | QFileDevice::WriteUser;
    // Qt also reports what the current user may do. Those bits say nothing about other people, so
    // they are masked out; the rest must be exactly read and write for the owner.
    const auto ownerOnly = [&](const QString& file) {
        const QFileDevice::Permissions mode = QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser);
        return mode == (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    struct Case {
        const char* name;
        bool leftOpenBefore;
    };
    for (const Case& c : {Case{"new.db", false}, Case{"old.db", true}}) {
        SCOPED_TRACE(c.name);
        const QString fileName = dir_.filePath(QLatin1String(c.name));
        if (c.leftOpenBefore) {
            {
                // The inner block closes the store before the permissions are changed.
                Error error;
                auto first = EmbeddedStore::open(fileName, &error);
                ASSERT_TRUE(first);
            }
            for (const QString& file : {fileName, fileName + "-wal", fileName + "-shm"}) {
                // SQLite normally deletes the -wal and -shm files when the last connection closes.
                // Opening for append creates them again, or leaves existing content as it is, so
                // there is a file to open up.
                QFile(file).open(QIODevice::Append);
                ASSERT_TRUE(QFile::setPermissions(file, QFile::permissions(file) | others));
            }
        }
        Error error;
        auto opened = EmbeddedStore::open(fileName, &error);
        ASSERT_TRUE(opened) << error.toString().toStdString();
        Firestore db(opened.get());
        // A write makes SQLite create its companion files. They are checked while the store is
        // still open, because closing it may remove them.
        ASSERT_TRUE(testsupport::runTask(db.document(QStringLiteral("cafes/c1/employees/e1")).set({{"pinHash", "h"}}))
                        .value()
                        .ok());
        for (const QString& file : {fileName, fileName + "-wal", fileName + "-shm"}) {
            ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
            EXPECT_TRUE(ownerOnly(file)) << file.toStdString() << " mode " << std::hex << int(QFile::permissions(file));
        }
    }
}

TEST(PrivateFiles, ADataFolderLeftOpenIsClosedWholeAtStart)
{
    QTemporaryDir temporary;
    const QString root = temporary.filePath(QStringLiteral("data"));
    // The nested folders matter: closing the root alone would leave the levels below it as they
    // were.
    ASSERT_TRUE(QDir().mkpath(root + "/storage/cafes/c1"));
    const QStringList files{root + "/tolmaro.db", root + "/storage/cafes/c1/1.jpg"};
    for (const QString& file : files) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.close();
        ASSERT_TRUE(QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther));
    }
    // On a folder, the execute bit lets others enter it and reach files whose names they know.
    ASSERT_TRUE(QFile::setPermissions(root, QFile::permissions(root) | QFileDevice::ReadOther | QFileDevice::ExeOther));

    EXPECT_TRUE(privatefiles::makeTree(root));
    // Qt's owner bits are 0x7000, its group and others bits 0x0077: none of these may remain.
    const auto mode = [](const QString& path) { return int(QFile::permissions(path)) & 0x0077; };
    for (const QString& folder : {root, root + "/storage", root + "/storage/cafes/c1"})
        EXPECT_EQ(mode(folder), 0) << folder.toStdString();
    for (const QString& file : files) {
        EXPECT_EQ(mode(file), 0) << file.toStdString();
        // Files keep 0x6000, read and write for the owner, without the execute bit 0x1000.
        EXPECT_EQ(int(QFile::permissions(file)) & 0x7000, 0x6000) << file.toStdString();
    }
    // A missing folder is made the user's only from the start.
    EXPECT_TRUE(privatefiles::makeTree(temporary.filePath(QStringLiteral("fresh"))));
    // A folder needs the owner's execute bit too, since it cannot be entered without it: 0x7000
    // instead of the 0x6000 of a file. The mask covers group and others as well, so they must have
    // nothing.
    EXPECT_EQ(int(QFile::permissions(temporary.filePath(QStringLiteral("fresh")))) & 0x7077, 0x7000);
}

}  // namespace
}  // namespace firestore
