#pragma once

#include <QJsonObject>
#include <QString>

// The signed-in session kept between runs: a small JSON file that only the user can read (mode
// 0600), because it holds the token that signs the user in again. Replaced atomically, so a crash
// leaves either the old or the new session.
class SessionFile {
public:
    explicit SessionFile(QString path) : path_(std::move(path)) {}

    QString path() const { return path_; }
    // An empty object when the file is missing or unreadable.
    QJsonObject read() const;
    bool write(const QJsonObject& session) const;
    void remove() const;

private:
    QString path_;
};
