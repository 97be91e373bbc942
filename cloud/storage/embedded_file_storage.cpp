#include "cloud/storage/embedded_file_storage.h"

#include "cloud/private_files.h"
#include "cloud/storage/object_path.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString EmbeddedFileStorage::storageDirectory(const QString& dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral("storage"));
}

EmbeddedFileStorage::EmbeddedFileStorage(QString rootDirectory) : root_(std::move(rootDirectory)) {}

QCoro::Task<std::optional<QString>> EmbeddedFileStorage::upload(QString objectPath, QByteArray bytes, QString)
{
    if (!isSafeObjectPath(objectPath))
        co_return std::nullopt;
    const QString path = QDir(root_).absoluteFilePath(objectPath);
    if (!privatefiles::makeFolder(QFileInfo(path).absolutePath()))
        co_return std::nullopt;
    // Written whole or not at all: a half-written picture never replaces a good one. Like the
    // rest of the data folder, for the user only.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privatefiles::kFile) ||
        file.write(bytes) != bytes.size() || !file.commit())
        co_return std::nullopt;
    co_return QDir::cleanPath(path);
}
