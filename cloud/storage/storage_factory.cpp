/*
 * Picks the upload backend from the project id alone: empty gives local files. The cloud object
 * keeps a raw auth pointer, so auth must outlive it.
 */
#include "cloud/storage/storage_factory.h"

#include "cloud/storage/cloud_file_storage.h"
#include "cloud/storage/embedded_file_storage.h"

std::unique_ptr<FileStorage> createFileStorage(const FirebaseOptions& options, const QString& dataDirectory,
                                               AuthBackend* auth)
{
    if (options.isCloud())
        return std::make_unique<CloudFileStorage>(CloudFileStorage::optionsFor(options.storageBucket), auth);
    return std::make_unique<EmbeddedFileStorage>(EmbeddedFileStorage::storageDirectory(dataDirectory));
}
