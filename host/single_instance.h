#pragma once

#include <QObject>
#include <memory>

class QLocalServer;
class QLockFile;

// One running copy per user log-on, under the name "TolmaroPOS_SingleInstance". A second start
// asks the first to bring its window to the front and ends at once, passing nothing else on.
// On Windows the guard is the named mutex with the window lookup by title; elsewhere a lock file
// (a lock left by a crashed process is taken over) and a local socket to the first instance.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "TolmaroPOS_SingleInstance";

    SingleInstance();
    ~SingleInstance() override;

    // True when this process is the first instance. Otherwise the first one has been asked to
    // show itself (when it can be reached) and the caller should exit with 0.
    bool acquire();

signals:
    void activationRequested();

private:
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
