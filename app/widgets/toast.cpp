/*
 * Shows one short message at a time at the bottom of a window. showToast() picks the window,
 * retires the toast already there, builds a new one as a direct child of that window and starts
 * its lifetime through the installed scheduler or a timer. The object name links these steps:
 * currentToast() finds a toast by it, and retiring clears it, so a toast waiting for deletion no
 * longer counts. The toast watches its window for resizes to stay in place.
 */
#include "app/widgets/toast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "app/widgets/modal_route.h"
#include "app/widgets/ui.h"

namespace {

// Holds the scheduler in a function static built on first use; setToastScheduler() writes through
// the returned reference, and an empty one selects the timer.
ToastScheduler& scheduler()
{
    static ToastScheduler instance;
    return instance;
}

constexpr const char* kToastName = "tolmaroToast";
constexpr int kToastMargin = 16;
constexpr int kToastMaxWidth = 560;

// The floating message: rounded 12, 1 px line border, icon, 10 px gap, message.
class Toast : public QWidget {
public:
    Toast(QWidget* window, const QString& message, const ToastStyle& style) : QWidget(window), style_(style)
    {
        setObjectName(QString::fromLatin1(kToastName));
        setProperty(kStaysOnTopProperty, true);
        setAttribute(Qt::WA_NoSystemBackground);
        // A toast only tells: taps and touches reach what lies under it (the pay button, "⋯").
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->setSpacing(10);
        auto* icon = new IconLabel(style.icon, 18, style.color, this);
        layout->addWidget(icon, 0, Qt::AlignTop);
        auto* text = new AppLabel(message, AppTheme::sans({.size = 14, .weight = 500, .color = style.color}), this);
        text->setObjectName(QStringLiteral("toastMessage"));
        text->setWordWrap(true);
        layout->addWidget(text, 1);
        window->installEventFilter(this);
        place();
    }

    // Needs the finished layout, since the height follows from the wrapped message at the chosen
    // width. A 400 px window gives 400 - 32 = 368 px at x = 16; a 1000 px one is capped at 560 px
    // at x = 220.
    void place()
    {
        QWidget* window = parentWidget();
        const int width = qMin(window->width() - 2 * kToastMargin, kToastMaxWidth);
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
        setGeometry((window->width() - width) / 2, window->height() - kToastMargin - height, width, height);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(path, style_.bg);
        painter.setPen(QPen(AppTheme::color(AppTheme::line), 1));
        painter.drawPath(path);
    }

private:
    ToastStyle style_;
};

// Falls back from the context's window to the active window, then to the first top-level widget;
// null only when the application has none.
QWidget* windowFor(QWidget* context)
{
    if (context)
        return context->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const auto tops = QApplication::topLevelWidgets();
    return tops.isEmpty() ? nullptr : tops.first();
}

}  // namespace

ToastStyle ToastStyle::success(Icons::Icon icon)
{
    return {AppTheme::color(AppTheme::successBg), AppTheme::color(AppTheme::success), icon};
}

ToastStyle ToastStyle::danger(Icons::Icon icon)
{
    return {AppTheme::color(AppTheme::dangerBg), AppTheme::color(AppTheme::danger), icon};
}

ToastStyle ToastStyle::warning(Icons::Icon icon)
{
    return {AppTheme::color(AppTheme::warningBg), AppTheme::color(AppTheme::warning), icon};
}

ToastStyle ToastStyle::neutral(Icons::Icon icon)
{
    return {AppTheme::color(AppTheme::tile), AppTheme::color(AppTheme::muted), icon};
}

ToastStyle ToastStyle::accent(Icons::Icon icon)
{
    return {AppTheme::color(AppTheme::accentTint), AppTheme::color(AppTheme::accentText), icon};
}

QWidget* currentToast(const QWidget* window)
{
    if (!window)
        return nullptr;
    return window->findChild<QWidget*>(QString::fromLatin1(kToastName), Qt::FindDirectChildrenOnly);
}

void showToast(QWidget* context, const QString& message, const ToastStyle& style)
{
    QWidget* window = windowFor(context);
    if (!window)
        return;
    // A new toast replaces the one still shown at once.
    while (QWidget* old = currentToast(window)) {
        old->hide();
        // deleteLater() keeps the old toast a child until the event loop runs; without clearing
        // the name, currentToast() would return it again and this loop would not end.
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto* toast = new Toast(window, message, style);
    toast->show();
    toast->raise();

    // A scheduler may call expire after the toast was replaced and deleted; the guard is null then
    // and nothing happens.
    QPointer<QWidget> guard(toast);
    auto expire = [guard] {
        if (guard) {
            guard->hide();
            guard->setObjectName(QString());
            guard->deleteLater();
        }
    };
    if (scheduler())
        scheduler()(kToastLifetime, toast, expire);
    else {
        // As a child of the toast the timer dies with it, so the timer of a replaced toast cannot
        // end its successor.
        auto* timer = new QTimer(toast);
        timer->setObjectName(QStringLiteral("toastLifetime"));
        timer->setSingleShot(true);
        timer->setInterval(kToastLifetime);
        QObject::connect(timer, &QTimer::timeout, toast, expire);
        timer->start();
    }
}

void setToastScheduler(ToastScheduler scheduler)
{
    ::scheduler() = std::move(scheduler);
}
