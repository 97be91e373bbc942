/*
 * Builds a database's resource names, each from the shorter one before it, turns a full document
 * name back into a path, and picks the host to connect to.
 */
#include "cloud/firestore/remote/remote_settings.h"

#include <QtGlobal>

namespace firestore::remote {

QString DatabaseId::databaseName() const
{
    // A single arg call fills both places at once, so a "%2" inside projectId is left as it is.
    return QStringLiteral("projects/%1/databases/%2").arg(projectId, databaseId);
}

QString DatabaseId::documentsRoot() const
{
    return databaseName() + QStringLiteral("/documents");
}

QString DatabaseId::documentName(const QString& path) const
{
    return path.isEmpty() ? documentsRoot() : documentsRoot() + QLatin1Char('/') + path;
}

QString DatabaseId::pathFromName(const QString& name) const
{
    // The trailing slash keeps the root itself, and a sibling such as "documents2/x", from
    // matching.
    const QString prefix = documentsRoot() + QLatin1Char('/');
    return name.startsWith(prefix) ? name.mid(prefix.size()) : QString();
}

RemoteSettings RemoteSettings::fromEnvironment(const QString& projectId)
{
    RemoteSettings settings;
    settings.database.projectId = projectId;
    const QString emulator = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    if (!emulator.isEmpty()) {
        settings.host = emulator;
        settings.useSsl = false;
    }
    return settings;
}

QString RemoteSettings::compiledInProjectId()
{
    return QStringLiteral(TOLMARO_FIREBASE_PROJECT_ID);
}

}  // namespace firestore::remote
