#pragma once

#include "cloud/functions/callable_functions.h"
#include "platform/cloud_core.h"

#include <memory>

class AuthBackend;
namespace firestore {
class DocumentStore;
}

// The project's callable functions over HTTPS when the build has a Firebase project (region
// us-central1 unless given); otherwise the staff-account functions served locally over the
// embedded accounts of the data folder and the document store.
std::unique_ptr<CallableFunctions> createCallableFunctions(const FirebaseOptions& options,
                                                           const QString& dataDirectory, AuthBackend* auth,
                                                           firestore::DocumentStore* store,
                                                           const QString& region = QStringLiteral("us-central1"));
