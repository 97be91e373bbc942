#pragma once

// Download, verification and hand-over of a published installer. The installer is downloaded
// over HTTPS into a fresh folder that only this user can write, its size and SHA-256 are checked
// on the file as it lies on the disk, and exactly that file is started: the installer and the
// restart of the program go to the system as argument lists, never as text for a shell to parse.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The download's progress as a fraction 0..1 (only when the server declared the length).
using UpdateProgress = std::function<void(double)>;

// One process to start, detached from this one.
struct UpdateLaunch {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    friend bool operator==(const UpdateLaunch&, const UpdateLaunch&) = default;
};

// What the update touches outside itself; tests put in their own process start and exit.
struct UpdateIo {
    std::chrono::milliseconds connectTimeout{20000};
    qint64 minimumInstallerBytes = 1000000;
    // Between starting the hand-over and ending the program.
    std::chrono::milliseconds exitDelay{400};
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;  // empty: a Qt timer
    std::function<bool(const UpdateLaunch&)> startDetached;              // empty: QProcess::startDetached
    std::function<void(int)> exitProgram;                                // empty: ends the event loop
    QString programPath;  // empty: the running executable
    QString tempRoot;     // empty: the system's temporary folder
};

// The silent switches every installer accepts.
QStringList installerSwitches();

// "TolmaroPOS-Setup-<build>.exe" on Windows, without the extension elsewhere.
QString installerFileName(qint64 build);

// A new folder under `root` that only this user may read, write and enter (0700); none with
// the reason in `error` when it cannot be made.
std::optional<QString> makePrivateFolder(const QString& root, QString* error);

// Downloads `url` into `path` and checks size and digest of the stored file. None when the file
// is good; else the text for the user. Takes any scheme: the HTTPS rule is applyUpdateImpl's.
QCoro::Task<std::optional<QString>> downloadInstaller(QUrl url, QString path, QString sha256,
                                                      UpdateProgress progress, UpdateIo io);

// The processes that install `installer` silently and then start `program` again.
QList<UpdateLaunch> handOverLaunches(const QString& installer, const QString& program);

// Starts the hand-over and ends the program after the exit delay. A failure text when a process
// could not be started (the program then goes on).
QCoro::Task<std::optional<QString>> handOver(QString installer, UpdateIo io);

// The whole update: none after the hand-over (the program is ending), else the failure text.
QCoro::Task<std::optional<QString>> applyUpdateImpl(QString url, qint64 build, std::optional<QString> sha256,
                                                    UpdateProgress progress, UpdateIo io = {});
