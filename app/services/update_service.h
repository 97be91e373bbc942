#pragma once

// Self-update: reads the update descriptor "appConfig/windows" after each venue binding, offers a
// newer build in a banner over the window, and runs the download and hand-over behind a progress
// dialog. Failures reach the user as one dark snack bar.

#include "app/services/update_impl_io.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace firestore {
class DocumentStore;
}

// The update descriptor as read.
struct UpdateInfo {
    qint64 build = 0;
    QString version;
    QString url;
    std::optional<QString> sha256;
    std::optional<QString> notes;
    bool mandatory = false;
    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

// The descriptor's fields as an update newer than `ownBuild`, or none (not newer, no address, or
// a field of the wrong kind).
std::optional<UpdateInfo> updateInfoFromDescriptor(const QVariantMap& data, qint64 ownBuild);

class UpdateService : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<QCoro::Task<std::optional<QString>>(QString url, qint64 build,
                                                                    std::optional<QString> sha256,
                                                                    UpdateProgress progress)>;

    static UpdateService& instance();
    // The build number of this program.
    static qint64 ownBuild();

    // The window that banners, the progress dialog and snack bars appear over.
    void setMessenger(QWidget* window);
    QWidget* messenger() const { return messenger_; }
    // The download and hand-over; applyUpdateImpl unless a test puts in its own.
    void setApply(Apply apply);

    QCoro::Task<std::optional<UpdateInfo>> check(firestore::DocumentStore* documents);
    // Shows the banner when the descriptor names a newer build; nothing while one is offered.
    QCoro::Task<void> checkAndPrompt(firestore::DocumentStore* documents);
    QCoro::Task<void> _run(UpdateInfo info);

    // A banner is shown or an update is under way.
    bool isPrompting() const { return prompting_; }
    // The banner now shown, or null.
    QWidget* banner() const { return banner_; }
    // Forgets the prompt (tests start each case afresh).
    void reset();

private:
    UpdateService() = default;
    void showBanner(const UpdateInfo& info);
    void hideBanner();

    QPointer<QWidget> messenger_;
    QPointer<QWidget> banner_;
    Apply apply_;
    bool prompting_ = false;
};
