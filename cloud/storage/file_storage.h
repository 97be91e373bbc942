#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Picture upload as the host offers it to the application: Cloud Storage for Firebase, or files
// in the data folder in embedded mode. Calls start and complete on the UI thread.
class FileStorage {
public:
    static constexpr const char* kServiceName = "file_storage";
    virtual ~FileStorage() = default;

    // Stores the bytes under the object path ("cafes/abc/products/1712345678901234.jpg") and
    // returns the address an image widget loads them from: a download URL, or in embedded mode
    // the absolute path of the local file. None when the upload failed or the path was refused.
    virtual QCoro::Task<std::optional<QString>> upload(QString objectPath, QByteArray bytes, QString contentType) = 0;
};
