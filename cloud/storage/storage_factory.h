#pragma once

#include "cloud/storage/file_storage.h"
#include "platform/cloud_core.h"

#include <memory>

class AuthBackend;

// Cloud Storage when the build has a Firebase project, files in the data folder otherwise. The
// cloud uploads carry the ID token of auth's signed-in user.
std::unique_ptr<FileStorage> createFileStorage(const FirebaseOptions& options, const QString& dataDirectory,
                                               AuthBackend* auth);
