// The forms of the halls view, for both layouts: the number of guests of a table being opened, a
// new table, a table's settings, a new hall and a hall's settings.
#include "app/screens/kassa/halls_flow.h"
#include "app/register/halls_texts.h"
#include "app/screens/kassa/register_view_state.h"
#include "app/state/app_state.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

namespace {

// Returns a copy, so the result stays valid if the list changes afterwards. The forms keep only a
// table's id and look it up again at the tap; nullopt means the table is gone.
std::optional<RestTable> findTable(const AppState& app, qint64 id)
{
    for (const RestTable& table : app.tables)
        if (table.id == id)
            return table;
    return std::nullopt;
}

// The same lookup for halls, again by copy, with nullopt for a hall that no longer exists.
std::optional<Hall> findHall(const AppState& app, qint64 id)
{
    for (const Hall& hall : app.halls)
        if (hall.id == id)
            return hall;
    return std::nullopt;
}

// "−1", the count (with a suffix) and "+1"; the count never goes below 1.
QWidget* countStepper(std::shared_ptr<qint64> count, const QString& suffix, QWidget* parent)
{
    // The count is shared by both buttons and by the form's own handler, which reads the final
    // number from it at the tap, so nothing has to be parsed back from the label.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* value = new AppLabel(QString::number(*count) + suffix, AppTheme::sans({.size = 18, .weight = 700}), row);
    value->setObjectName(QStringLiteral("stepperValue"));
    value->setAlignment(Qt::AlignCenter);
    value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The two buttons and the number have equal stretch and share the row in thirds.
    layout->addWidget(qtyStepButton(QStringLiteral("−1"), [count, value, suffix] {
        // At 1 the tap changes nothing, and the label is simply written again.
        if (*count > 1)
            --*count;
        value->setText(QString::number(*count) + suffix);
    }, row), 1);
    layout->addWidget(value, 1);
    layout->addWidget(qtyStepButton(QStringLiteral("+1"), [count, value, suffix] {
        ++*count;
        value->setText(QString::number(*count) + suffix);
    }, row), 1);
    return row;
}

// The hall chips of the table form; a tap chooses that hall.
QWidget* hallChoice(const QList<Hall>& halls, std::shared_ptr<qint64> chosenHall, QWidget* parent)
{
    auto* chips = new QWidget(parent);
    chips->setObjectName(QStringLiteral("hallChoice"));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    // The function refers to itself through a weak pointer: a strong one would form a cycle and
    // never be freed. While this method runs, the local pointer keeps it alive for the first
    // drawing.
    auto drawChips = std::make_shared<std::function<void()>>();
    *drawChips = [chips, chipRow, halls, chosenHall, weakDraw = std::weak_ptr(drawChips)] {
        // A redraw starts inside the tap of one of these chips, so they are hidden now and deleted
        // later from the event loop; deleting at once would destroy the handler that is still
        // running.
        for (QWidget* old : chips->findChildren<HoverBox*>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->deleteLater();
        }
        int index = 0;
        // New chips are inserted from index 0, ahead of the hidden old ones and of the final
        // stretch, so they keep the order of `halls`. The list is a copy from when the form was
        // built.
        for (const Hall& hall : halls) {
            const qint64 id = hall.id;
            // The chips own the drawing: it lives as long as one of them does.
            chipRow->insertWidget(index++, chipButton(hall.name, id == *chosenHall, [chosenHall, id, draw = weakDraw.lock()] {
                *chosenHall = id;
                (*draw)();
            }, chips));
        }
    };
    (*drawChips)();
    // Added once, after the first drawing; later redraws insert in front of it, so the chips stay
    // at the left.
    chipRow->addStretch(1);
    return chips;
}

DesktopInput* rateInput(const QString& text, QWidget* parent)
{
    // The text is shown as given: the form for a new table passes "0", the settings form passes
    // the table's present rate.
    auto* rate = new DesktopInput(text, QStringLiteral("Например: 50 000"), parent);
    rate->setObjectName(QStringLiteral("tableRateInput"));
    return rate;
}

const QString kRateCaption = QStringLiteral("⏱ Почасовая аренда, сум/час (0 — обычный стол)");

}  // namespace

void HallsFlow::openGuests(const RestTable& table) const
{
    QWidget* body = formBody(_layout, QStringLiteral("guests"));
    auto* column = formColumn(body);
    column->addWidget(formCaption(QStringLiteral("Количество гостей за столом"), body));
    // The number of seats is the starting guess for the guests, raised to at least 1: a table with
    // 0 seats starts at 1, one with 6 starts at 6.
    auto guests = std::make_shared<qint64>(std::max<qint64>(1, table.seats));
    column->addWidget(countStepper(guests, QString(), body));
    // Only the id goes into the handler, as the reference to the table need not outlive this call.
    const qint64 tableId = table.id;
    // The flow is captured as a copy, so the handler does not depend on this object still existing
    // at the tap. The count can be read after the form has closed because the handler shares its
    // ownership.
    column->addWidget(formButton(QStringLiteral("Открыть стол"), [flow = *this, body, guests, tableId] {
        ModalRoute::closeFrom(body);
        if (!flow._view)
            return;
        // The table may have been deleted while the form was open.
        if (const std::optional<RestTable> current = findTable(*flow._app, tableId))
            flow.openTableAt(*guests, *current);
    }, body));
    showForm(_layout, _view, table.name + QStringLiteral(" · открыть заказ"), body);
}

void HallsFlow::openTableAdd() const
{
    // The view is needed for the toast and the form, the state for the hall that is being shown.
    if (!_view || !_state)
        return;
    // A table is stored under a hall's id, so without halls the form is not opened at all.
    if (_app->halls.isEmpty()) {
        showToast(_view, QStringLiteral("Сначала создайте зал"), ToastStyle::warning(Icons::info));
        return;
    }
    const bool withRate = _layout == RegisterLayout::Desktop;
    QWidget* body = formBody(_layout, QStringLiteral("tableAdd"));
    auto* column = formColumn(body);
    // The proposed name is worked out for the hall shown now; the hall the table really goes to is
    // determined at the tap.
    auto* name = new DesktopInput(proposedTableName(*_app, shownHallId(_app->halls, _state->hallId())),
                                  QStringLiteral("Название/номер стола"), body);
    name->setObjectName(QStringLiteral("tableNameInput"));
    column->addWidget(name);
    column->addWidget(formCaption(QStringLiteral("Количество мест"), body));
    auto seats = std::make_shared<qint64>(4);
    column->addWidget(countStepper(seats, QStringLiteral(" мест"), body));
    // Stays null outside the desktop layout, and the handler takes null to mean that the form has
    // no rate field.
    DesktopInput* rate = nullptr;
    if (withRate) {
        column->addWidget(formCaption(kRateCaption, body));
        rate = rateInput(QStringLiteral("0"), body);
        column->addWidget(rate);
    }
    // The form closes only after the table has been added, so an empty name shows the toast and
    // leaves everything typed in place.
    column->addWidget(formButton(QStringLiteral("Добавить стол"), [flow = *this, body, name, seats, rate] {
        if (!flow._view || !flow._state)
            return;
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty()) {
            showToast(flow._view, QStringLiteral("Введите название"), ToastStyle::danger());
            return;
        }
        // Asked again rather than remembered, because the halls or the chosen hall may have
        // changed while the form was open.
        const qint64 hall = shownHallId(flow._app->halls, flow._state->hallId());
        // Without a rate field the new table gets a rate of 0, an ordinary table.
        flow._app->addTable(hall, trimmed, *seats, rate ? parseRate(rate->text()) : 0);
        ModalRoute::closeFrom(body);
    }, body));
    showForm(_layout, _view, QStringLiteral("Новый стол"), body);
}

void HallsFlow::openTableEdit(const RestTable& table) const
{
    const bool withRate = _layout == RegisterLayout::Desktop;
    QWidget* body = formBody(_layout, QStringLiteral("tableEdit"));
    auto* column = formColumn(body);
    auto* name = new DesktopInput(table.name, QStringLiteral("Название/номер"), body);
    name->setObjectName(QStringLiteral("tableNameInput"));
    column->addWidget(name);
    column->addWidget(formCaption(QStringLiteral("Количество мест"), body));
    auto seats = std::make_shared<qint64>(std::max<qint64>(1, table.seats));
    column->addWidget(countStepper(seats, QStringLiteral(" мест"), body));
    column->addWidget(formCaption(QStringLiteral("Зал"), body));
    // Starts at the table's own hall; the chips write the new choice into it, and the save handler
    // reads it.
    auto chosenHall = std::make_shared<qint64>(table.hallId);
    column->addWidget(hallChoice(_app->halls, chosenHall, body));
    DesktopInput* rate = nullptr;
    if (withRate) {
        column->addWidget(formCaption(kRateCaption, body));
        rate = rateInput(rateFieldText(table.hourlyRate), body);
        column->addWidget(rate);
    }
    const qint64 tableId = table.id;
    column->addWidget(formButton(QStringLiteral("Сохранить"), [flow = *this, body, name, seats, chosenHall, rate, tableId] {
        // The name and rate fields are read after this call, which works because closing deletes
        // the form's widgets later, not at once. A close that deleted them immediately would need
        // the texts taken first.
        ModalRoute::closeFrom(body);
        if (!flow._view)
            return;
        // Saved whole under its id; a table deleted meanwhile is not brought back.
        const std::optional<RestTable> current = findTable(*flow._app, tableId);
        if (!current)
            return;
        // An empty name is no error here, unlike in the form for a new table: nullopt is passed in
        // place of a name, and the hall and the seats are still saved.
        const QString trimmed = name->text().trimmed();
        const std::optional<QString> newName = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        if (rate)
            flow._app->updateTable(*current, *chosenHall, newName, *seats, parseRate(rate->text()));
        else
            flow._app->updateTable(*current, *chosenHall, newName, *seats);  // no rate given: the table keeps its own
    }, body));
    // The form closes in either case, but the table is removed only while the view still exists.
    column->addWidget(dangerBar(QStringLiteral("Удалить стол"), [flow = *this, body, tableId] {
        ModalRoute::closeFrom(body);
        if (flow._view)
            flow._app->removeTable(tableId);
    }, body));
    showForm(_layout, _view, QStringLiteral("Стол «") + table.name + QStringLiteral("»"), body);
}

void HallsFlow::openHallAdd() const
{
    QWidget* body = formBody(_layout, QStringLiteral("hallAdd"));
    auto* column = formColumn(body);
    auto* name = new DesktopInput({}, QStringLiteral("Название зала — например: Терраса"), body);
    name->setObjectName(QStringLiteral("hallNameInput"));
    column->addWidget(name);
    // As with a new table, the form closes last, so an empty name can be corrected without opening
    // it again.
    column->addWidget(formButton(QStringLiteral("Создать"), [flow = *this, body, name] {
        if (!flow._view)
            return;
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty()) {
            showToast(flow._view, QStringLiteral("Введите название"), ToastStyle::danger());
            return;
        }
        flow._app->addHall(trimmed);
        // The new hall is taken to be the last in the list and becomes the one shown; this depends
        // on addHall placing it at the end.
        if (!flow._app->halls.isEmpty() && flow._state)
            flow._state->setHallId(flow._app->halls.last().id);
        ModalRoute::closeFrom(body);
    }, body));
    showForm(_layout, _view, QStringLiteral("Новый зал"), body);
    // Called after the form is shown, since the field is not on screen before that.
    focusSoon(name);
}

void HallsFlow::openHallEdit(const Hall& hall) const
{
    QWidget* body = formBody(_layout, QStringLiteral("hallEdit"));
    auto* column = formColumn(body);
    auto* name = new DesktopInput(hall.name, QStringLiteral("Название зала"), body);
    name->setObjectName(QStringLiteral("hallNameInput"));
    column->addWidget(name);
    const qint64 hallId = hall.id;
    column->addWidget(formButton(QStringLiteral("Сохранить"), [flow = *this, body, name, hallId] {
        // The form goes away before the name is checked, so an empty name ends without a toast and
        // the hall keeps the name it had.
        ModalRoute::closeFrom(body);
        if (!flow._view)
            return;
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty())
            return;
        // The hall is looked up again by id, so one deleted meanwhile is skipped instead of
        // renamed.
        if (const std::optional<Hall> current = findHall(*flow._app, hallId))
            flow._app->renameHall(*current, trimmed);
    }, body));
    column->addWidget(dangerBar(QStringLiteral("Удалить зал и его столы"), [flow = *this, body, hallId] {
        ModalRoute::closeFrom(body);
        if (!flow._view)
            return;
        // The hall removed may be the one on screen, so the shown hall is chosen again afterwards.
        // The removal comes first so that the choice is made from the halls that remain.
        flow._app->removeHall(hallId);
        if (flow._state)
            flow._state->setHallId(shownHallId(flow._app->halls, 0));
    }, body));
    showForm(_layout, _view, QStringLiteral("Зал «") + hall.name + QStringLiteral("»"), body);
}
