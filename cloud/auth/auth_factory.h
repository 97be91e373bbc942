#pragma once

#include "cloud/auth/auth_backend.h"
#include "platform/cloud_core.h"

#include <memory>

// Firebase Authentication when the build has a Firebase project, the local accounts otherwise.
// The session (and, in embedded mode, the accounts) live in the data folder.
std::unique_ptr<AuthBackend> createAuthBackend(const FirebaseOptions& options, const QString& dataDirectory);
