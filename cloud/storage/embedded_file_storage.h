#pragma once

#include "cloud/storage/file_storage.h"

// Uploads of embedded mode: each object is a file under the storage folder of the data folder,
// at its object path. The result is the file's absolute path.
class EmbeddedFileStorage : public FileStorage {
public:
    static QString storageDirectory(const QString& dataDirectory);

    explicit EmbeddedFileStorage(QString rootDirectory);

    QCoro::Task<std::optional<QString>> upload(QString objectPath, QByteArray bytes, QString contentType) override;

private:
    QString root_;
};
