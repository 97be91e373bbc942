// The commit of a booking's batch: the one place that hears a refusal of a booking that moves
// money or stock.
#include "app/state/app_state.h"

#include <QDebug>
#include <QPointer>

void AppState::_commitBooking(BookingBatch& booking, const QString& what, RefusalReport onRefused)
{
    auto watch = [](QPointer<AppState> self, QCoro::Task<firestore::Error> commit, QString what,
                    RefusalReport onRefused) -> QCoro::Task<void> {
        const firestore::Error error = co_await std::move(commit);
        if (error.ok() || !self)
            co_return;
        // All or nothing: the store holds none of this booking, and says why.
        qWarning().noquote() << what + " batch failed: " + error.toString();
        if (onRefused)
            onRefused(QStringLiteral("база данных отклонила запись (%1)").arg(error.toString()));
    };
    watch(QPointer<AppState>(this), booking.commit(), what, std::move(onRefused));
}
