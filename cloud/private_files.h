#pragma once

// The data folder holds password and PIN hashes, client phones and sign-in tokens: it is for the
// user who runs the program only (folders 0700, files 0600), whatever the process umask.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace privatefiles {

inline constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kFolder = kFile | QFileDevice::ExeOwner;

// Creates the folder (and its parents) when missing and makes it the user's only.
inline bool makeFolder(const QString& path)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, kFolder);
}

// Creates the file empty when missing, so that whatever writes it later never makes it readable
// to others even for a moment, and makes an existing one the user's only.
inline bool makeFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return QFile::setPermissions(path, kFile);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFile);
}

// The folder and everything below it: folders 0700, files 0600 (a data folder left readable by
// an earlier version is closed at the next start).
inline bool makeTree(const QString& root)
{
    bool ok = makeFolder(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink())
            continue;
        ok = QFile::setPermissions(entry.filePath(), entry.isDir() ? kFolder : kFile) && ok;
    }
    return ok;
}

}  // namespace privatefiles
