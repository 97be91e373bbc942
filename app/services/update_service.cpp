/*
 * Reads the update descriptor, offers a newer build in a banner and carries the accepted update
 * through a progress dialog. checkAndPrompt awaits check, which has updateInfoFromDescriptor judge
 * the fields, and then shows the banner; its "Обновить" button starts _run, which awaits the apply
 * function and shows any failure text as a toast. prompting_ is set when a banner is offered and
 * blocks further prompts until "Позже", a failed update or reset clears it. setMessenger has to
 * come first, since without a window no banner is offered.
 */
#include "app/services/update_service.h"

#include "app/theme.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"
#include "cloud/firestore/api/firestore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr Icons::Icon kSystemUpdateIcon = 0xe62a;

// The descriptor field `key` when it holds a text; none when absent or null; false in `ok` when
// it holds something else.
std::optional<QString> textOf(const QVariantMap& data, const QString& key, bool& ok)
{
    const QVariant value = data.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString) {
        // The flag is only ever lowered here, so a caller can pass one flag through several reads
        // and test it once at the end.
        ok = false;
        return std::nullopt;
    }
    return value.toString();
}

// The banner over the top of the window: icon, text and the actions, on the dark surface.
class UpdateBanner : public QWidget {
public:
    UpdateBanner(QWidget* window, const QString& text) : QWidget(window)
    {
        setObjectName(QStringLiteral("updateBanner"));
        setAttribute(Qt::WA_StyledBackground, false);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 8, 10);
        row->setSpacing(12);
        row->addWidget(new IconLabel(kSystemUpdateIcon, 24, Qt::white, this));
        auto* label = new AppLabel(text, AppTheme::sans({.size = 13.5, .color = Qt::white}), this);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        actions_ = new QHBoxLayout;
        actions_->setSpacing(4);
        row->addLayout(actions_);
        // The banner lies outside the window's layouts and is not resized with it, so it watches
        // the window's resize events itself.
        window->installEventFilter(this);
        place();
    }

    void addAction(TextButton* button) { actions_->addWidget(button); }

    void place()
    {
        QWidget* window = parentWidget();
        // The label wraps, so the height depends on the width. 56 is the floor: a needed height of
        // 40 gives 56, one of 80 gives 80.
        const int height = std::max(56, layout()->heightForWidth(window->width()));
        setGeometry(0, 0, window->width(), height);
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        // Returning false lets the window still handle the event itself.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::color(AppTheme::darkSurface));
    }

private:
    QHBoxLayout* actions_ = nullptr;
};

// The content of the progress dialog; the bar runs indeterminate until a fraction arrives.
class UpdateProgressView : public QWidget {
public:
    explicit UpdateProgressView(const QString& version)
    {
        setObjectName(QStringLiteral("updateProgress"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 22);
        column->setSpacing(0);
        column->addWidget(new AppLabel(QStringLiteral("Обновление до ") + version, AppTheme::serif(600, 20), this));
        column->addSpacing(16);
        bar_ = new QProgressBar(this);
        bar_->setTextVisible(false);
        // An empty range of 0 to 0 makes QProgressBar show a busy animation instead of a value.
        bar_->setRange(0, 0);
        bar_->setFixedHeight(6);
        column->addWidget(bar_);
        column->addSpacing(10);
        auto* note = new AppLabel(QStringLiteral("Программа сама закроется, обновится и откроется заново. "
                                                 "Данные хранятся в облаке и не теряются."),
                                  AppTheme::sans({.size = 12.5}), this);
        note->setWordWrap(true);
        column->addWidget(note);
    }

    void setFraction(double fraction)
    {
        // Written as a negation so that NaN is turned away along with zero and negatives, leaving
        // the bar as it was.
        if (!(fraction > 0))
            return;
        bar_->setRange(0, 1000);
        // Scaled to thousandths and capped at full: 0.25 becomes 250, and 1.2 becomes 1000.
        bar_->setValue(int(std::lround(std::min(fraction, 1.0) * 1000)));
    }

private:
    QProgressBar* bar_ = nullptr;
};

}  // namespace

// Refuses the whole descriptor on the first unusable field instead of repairing it. An absent or
// null build counts as 0, while an absent version, digest or note does not stop the offer.
std::optional<UpdateInfo> updateInfoFromDescriptor(const QVariantMap& data, qint64 ownBuild)
{
    bool ok = true;
    qint64 build = 0;
    const QVariant buildValue = data.value(QStringLiteral("build"));
    if (buildValue.isValid() && !buildValue.isNull()) {
        if (buildValue.typeId() == QMetaType::Double) {
            const double number = buildValue.toDouble();
            // Infinity and NaN have no integer value, so they are refused before the cast. A
            // finite fraction is cut towards zero: 120.9 becomes 120.
            if (!std::isfinite(number))
                return std::nullopt;
            build = qint64(std::trunc(number));
        } else if (buildValue.typeId() == QMetaType::LongLong || buildValue.typeId() == QMetaType::Int) {
            build = buildValue.toLongLong();
        } else {
            return std::nullopt;
        }
    }
    const QString url = textOf(data, QStringLiteral("url"), ok).value_or(QString());
    // An equal build is not newer: with ownBuild 120, a build of 120 is refused and 121 goes on.
    if (!ok || build <= ownBuild || url.isEmpty())
        return std::nullopt;

    UpdateInfo info;
    info.build = build;
    info.url = url;
    // Without a version text the build number stands in, so build 121 is offered as "121".
    info.version = textOf(data, QStringLiteral("version"), ok).value_or(QString::number(build));
    // A missing digest passes here; applyUpdateImpl is the one that refuses it.
    info.sha256 = textOf(data, QStringLiteral("sha256"), ok);
    info.notes = textOf(data, QStringLiteral("notes"), ok);
    const QVariant mandatory = data.value(QStringLiteral("mandatory"));
    if (mandatory.isValid() && !mandatory.isNull()) {
        if (mandatory.typeId() != QMetaType::Bool)
            return std::nullopt;
        info.mandatory = mandatory.toBool();
    }
    // Catches a version, sha256 or notes field of the wrong kind, read after the earlier test of
    // the flag.
    if (!ok)
        return std::nullopt;
    return info;
}

UpdateService& UpdateService::instance()
{
    static UpdateService* service = new UpdateService;  // lives until the process ends
    return *service;
}

qint64 UpdateService::ownBuild()
{
    return TOLMARO_BUILD_NUMBER;
}

void UpdateService::setMessenger(QWidget* window)
{
    messenger_ = window;
}

void UpdateService::setApply(Apply apply)
{
    apply_ = std::move(apply);
}

// The window and the apply function stay as they were set.
void UpdateService::reset()
{
    hideBanner();
    prompting_ = false;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::check(firestore::DocumentStore* documents)
{
    if (!documents)
        co_return std::nullopt;
    const auto descriptor = co_await firestore::Firestore(documents).document(QStringLiteral("appConfig/windows")).get();
    // A failed read and a missing document both end as "no update", so the caller cannot tell them
    // apart and the user sees no error.
    if (!descriptor.ok() || !descriptor.value.exists)
        co_return std::nullopt;
    co_return updateInfoFromDescriptor(descriptor.value.data, ownBuild());
}

QCoro::Task<void> UpdateService::checkAndPrompt(firestore::DocumentStore* documents)
{
    if (prompting_)
        co_return;
    const std::optional<UpdateInfo> info = co_await check(documents);
    // Tested again because the read suspends: meanwhile another call may have put up a banner, or
    // the window may have been destroyed, which clears messenger_.
    if (!info || prompting_ || !messenger_)
        co_return;
    prompting_ = true;
    showBanner(*info);
}

void UpdateService::showBanner(const UpdateInfo& info)
{
    hideBanner();
    QString text = QStringLiteral("Доступна новая версия ") + info.version;
    if (info.notes && !info.notes->isEmpty())
        text += QStringLiteral(" — ") + *info.notes;
    auto* banner = new UpdateBanner(messenger_, text);
    auto* update = new TextButton(QStringLiteral("Обновить"), {}, AppTheme::color(AppTheme::accent), banner);
    update->setBold(true);
    // The info is captured by copy, as the reference passed in need not outlive this call while
    // the button does.
    update->setOnTap([this, info] {
        // prompting_ stays true here, so no new banner can appear while the update runs.
        hideBanner();
        _run(info);
    });
    banner->addAction(update);
    // A mandatory update gets no "Позже" button, leaving "Обновить" as the banner's only action.
    if (!info.mandatory) {
        QColor dimmed(Qt::white);
        dimmed.setAlphaF(0.7f);
        auto* later = new TextButton(QStringLiteral("Позже"), {}, dimmed, banner);
        later->setOnTap([this] {
            hideBanner();
            prompting_ = false;
        });
        banner->addAction(later);
    }
    // Placed again because the constructor measured the banner before it had buttons, which narrow
    // the text and may add lines.
    banner->place();
    banner->show();
    banner_ = banner;
}

void UpdateService::hideBanner()
{
    if (banner_) {
        banner_->hide();
        // Deleted later, not at once, because this also runs from the tap handler of a button
        // inside the banner.
        banner_->deleteLater();
    }
    banner_ = nullptr;
}

QCoro::Task<void> UpdateService::_run(UpdateInfo info)
{
    // A guarded pointer, since the window may be destroyed while the update is awaited.
    QPointer<QWidget> messenger = messenger_;
    QPointer<UpdateProgressView> view;
    if (messenger) {
        view = new UpdateProgressView(info.version);
        showAppDialog(messenger, view, DialogOptions{.maxWidth = 420, .dismissible = false});
    }
    // Holds its own guarded pointer to the view, so a report that comes without a dialog, or after
    // it has gone, does nothing.
    const auto progress = [view](double fraction) {
        if (view)
            view->setFraction(fraction);
    };
    // A copy, so a setApply call during the await does not replace the function in use.
    Apply apply = apply_;
    if (!apply)
        apply = [](QString url, qint64 build, std::optional<QString> sha256, UpdateProgress onProgress) {
            return applyUpdateImpl(std::move(url), build, std::move(sha256), std::move(onProgress));
        };
    const std::optional<QString> failure = co_await apply(info.url, info.build, info.sha256, progress);
    // The dialog is not dismissible by the user, so it is closed here, after success and failure
    // alike.
    if (view)
        ModalRoute::closeFrom(view);
    if (failure && messenger) {
        showToast(messenger, *failure,
                  ToastStyle{AppTheme::color(AppTheme::darkSurface), QColor(Qt::white), Icons::info});
    }
    // After a success the flag stays set, so the program does not offer the update again while it
    // is ending.
    if (failure)
        prompting_ = false;
}
