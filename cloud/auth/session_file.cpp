/*
 * Stores one JSON object at path_, writing it to a ".new" neighbour that is renamed over the old
 * file once complete. Failures come back as an empty object or false.
 */
#include "cloud/auth/session_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <filesystem>

QJsonObject SessionFile::read() const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // Valid JSON that is not an object, such as an array, also counts as no session.
    return doc.isObject() ? doc.object() : QJsonObject();
}

bool SessionFile::write(const QJsonObject& session) const
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const QString temp = path_ + QStringLiteral(".new");
    // NewOnly refuses an existing file, so a leftover from an interrupted write would block every
    // later one.
    QFile::remove(temp);
    QFile file(temp);
    // Created with owner-only permissions from the start: the token is never readable by others,
    // not even for a moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = QJsonDocument(session).toJson(QJsonDocument::Compact);
    // Flushing brings out errors such as a full disk while the old session is still in place.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    std::error_code error;
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
    if (written)
        std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                                std::filesystem::path(path_.toStdU16String()), error);
    if (!written || error) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

void SessionFile::remove() const
{
    QFile::remove(path_);
}
