#pragma once

#include "cloud/storage/file_storage.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

class AuthBackend;

// Uploads to Cloud Storage for Firebase over its REST API: one POST of the bytes to the bucket
// with the signed-in user's ID token; the download URL is built from the download token that the
// service gives the new object.
class CloudFileStorage : public FileStorage {
public:
    struct Options {
        QUrl serviceUrl;  // scheme and host: the service, or the emulator
        QString bucket;
        int requestTimeoutMs = 60000;
    };

    // The production service, or the emulator named by FIREBASE_STORAGE_EMULATOR_HOST.
    static Options optionsFor(const QString& bucket);

    // auth gives the ID token; without a signed-in user the upload goes without one.
    CloudFileStorage(Options options, AuthBackend* auth);

    QCoro::Task<std::optional<QString>> upload(QString objectPath, QByteArray bytes, QString contentType) override;

private:
    QByteArray objectUrl(const QString& objectPath) const;
    QCoro::Task<std::optional<QJsonObject>> send(QNetworkRequest request, QByteArray verb, QByteArray body);

    Options options_;
    AuthBackend* auth_;
    QNetworkAccessManager network_;
};
