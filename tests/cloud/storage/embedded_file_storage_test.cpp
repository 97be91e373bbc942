/*
 * Uploads objects to EmbeddedFileStorage in a temporary folder and then examines the files on
 * disk. A successful upload returns the path of a local file, which the tests open directly, both
 * as bytes and as an image. Paths that could lead out of the folder are tried against
 * isSafeObjectPath as well as against the storage itself. In each failing case the upload has to
 * give none.
 */
#include "cloud/storage/embedded_file_storage.h"
#include "cloud/storage/object_path.h"
#include "tests/support/run_task.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// PNG is lossless, so a pixel read back has exactly the colour filled in here; with JPEG the
// comparison could be off by rounding.
QByteArray pngBytes(Qt::GlobalColor color)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Looks through all subfolders but lists files only, so folders created on the way to an object do
// not count.
QStringList filesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

class EmbeddedStorageTest : public ::testing::Test {
protected:
    std::optional<QString> upload(const QString& path, const QByteArray& bytes)
    {
        // An upload that did not finish and one that failed both end up as none.
        return testsupport::runTask(storage.upload(path, bytes, QStringLiteral("image/jpeg"))).value_or(std::nullopt);
    }

    // Has to stay above storage, whose initializer reads the path of this folder; members are
    // initialized in the order of their declaration.
    QTemporaryDir data;
    EmbeddedFileStorage storage{EmbeddedFileStorage::storageDirectory(data.path())};
};

TEST_F(EmbeddedStorageTest, AnUploadIsAFileThatAnImageCanBeLoadedFrom)
{
    const QByteArray bytes = pngBytes(Qt::red);
    const auto stored = upload(QStringLiteral("cafes/c1/products/1712345678901234.jpg"), bytes);
    ASSERT_TRUE(stored);
    // The object path is kept as it is below the "storage" folder, so the result is an ordinary
    // file path and not a URL.
    EXPECT_EQ(*stored, QDir(data.path()).filePath(QStringLiteral("storage/cafes/c1/products/1712345678901234.jpg")));
    QFile file(*stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // The object is named .jpg but holds PNG data. Qt also recognizes a format by its content, so
    // the image loads all the same.
    const QImage image(*stored);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    // Like the whole data folder, for the user only (Qt's group and others bits are 0x0077).
    EXPECT_EQ(int(QFile::permissions(*stored)) & 0x0077, 0);
    // The folder is checked apart from the file, since open permissions on it would let others
    // list the names of the objects.
    EXPECT_EQ(int(QFile::permissions(QFileInfo(*stored).absolutePath())) & 0x0077, 0);
}

TEST_F(EmbeddedStorageTest, ASecondUploadReplacesTheObject)
{
    const QString path = QStringLiteral("cafes/c1/products/1.jpg");
    ASSERT_TRUE(upload(path, pngBytes(Qt::red)));
    const auto again = upload(path, pngBytes(Qt::blue));
    ASSERT_TRUE(again);
    EXPECT_EQ(QImage(*again).pixelColor(0, 0), QColor(Qt::blue));
    // Exactly one file means that the second upload overwrote the first and left no extra copy
    // beside it.
    EXPECT_EQ(filesUnder(data.path()).size(), 1);
}

TEST_F(EmbeddedStorageTest, PathsThatCouldLeaveTheFolderAreRefused)
{
    // Besides plain parent steps the list has absolute paths, empty and "." segments, a line
    // break, and two forms that matter on Windows: backslashes as separators and a drive letter.
    const char* refused[] = {
        "",
        "../x.jpg",
        "cafes/../../x.jpg",
        "cafes/c1/..",
        "/tmp/x.jpg",
        "cafes//x.jpg",
        "cafes/c1/",
        "./x.jpg",
        "cafes\\..\\..\\x.jpg",
        "C:/x.jpg",
        "cafes/c1/x\n.jpg",
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(isSafeObjectPath(QString::fromUtf8(path)));
        // The storage must refuse the path itself, without relying on its caller to have asked
        // isSafeObjectPath first.
        EXPECT_FALSE(upload(QString::fromUtf8(path), pngBytes(Qt::red)));
    }
    EXPECT_TRUE(filesUnder(data.path()).isEmpty());
    // A normal path has to pass, or a check that refuses everything would satisfy the loop above.
    EXPECT_TRUE(isSafeObjectPath(QStringLiteral("cafes/AbC123xyz/products/1712345678901234.jpg")));
}

TEST_F(EmbeddedStorageTest, AnUnwritableFolderGivesNone)
{
    // A file where the storage folder should be.
    QFile blocker(EmbeddedFileStorage::storageDirectory(data.path()));
    // Opening for writing creates the file. A folder cannot be made under a name that a file
    // already has, so the upload has nowhere to go.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(upload(QStringLiteral("cafes/c1/products/1.jpg"), pngBytes(Qt::red)));
}

}  // namespace
