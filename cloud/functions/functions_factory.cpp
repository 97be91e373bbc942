/*
 * Picks the CallableFunctions implementation from the options, so callers need not know whether a
 * server is involved.
 */
#include "cloud/functions/functions_factory.h"

#include "cloud/auth/embedded_auth_backend.h"
#include "cloud/auth/staff_email.h"
#include "cloud/functions/cloud_functions.h"
#include "cloud/functions/embedded_functions.h"

std::unique_ptr<CallableFunctions> createCallableFunctions(const FirebaseOptions& options,
                                                           const QString& dataDirectory, AuthBackend* auth,
                                                           firestore::DocumentStore* store, const QString& region)
{
    // dataDirectory and store play no part in this case; region and projectId form the address.
    if (options.isCloud())
        return std::make_unique<CloudFunctions>(CloudFunctions::optionsFor(options.projectId, region), auth);
    // The path comes from EmbeddedAuthBackend so that accounts created here land in the file the
    // sign-in uses.
    return std::make_unique<EmbeddedFunctions>(EmbeddedAuthBackend::accountsFile(dataDirectory), auth, store,
                                               QStringLiteral(TOLMARO_STAFF_EMAIL_DOMAIN));
}
