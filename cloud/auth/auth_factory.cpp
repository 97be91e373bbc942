/*
 * Picks the backend by options.isCloud(): the REST client gets the API key, the project and the
 * data folder, the local one gets two file paths inside that folder.
 */
#include "cloud/auth/auth_factory.h"

#include "cloud/auth/cloud_auth_backend.h"
#include "cloud/auth/embedded_auth_backend.h"

std::unique_ptr<AuthBackend> createAuthBackend(const FirebaseOptions& options, const QString& dataDirectory)
{
    if (options.isCloud())
        return std::make_unique<CloudAuthBackend>(
            CloudAuthBackend::optionsFor(options.apiKey, options.projectId, dataDirectory));
    return std::make_unique<EmbeddedAuthBackend>(EmbeddedAuthBackend::accountsFile(dataDirectory),
                                                 EmbeddedAuthBackend::sessionFile(dataDirectory));
}
