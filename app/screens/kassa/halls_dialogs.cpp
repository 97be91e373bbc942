// The dialogs of the halls view: the number of guests of a table being opened, a new table, a
// table's settings, a new hall and a hall's settings. Each works on its own copies of the values
// and writes nothing before its main button; a record edited here is found again by its id.
#include "app/screens/kassa/halls_texts.h"
#include "app/screens/kassa/halls_view.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/kassa_desktop_view.h"
#include "app/state/app_state.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr Icons::Icon kInfoIcon = Icons::info;

std::optional<RestTable> findTable(const AppState& app, qint64 id)
{
    for (const RestTable& table : app.tables)
        if (table.id == id)
            return table;
    return std::nullopt;
}

std::optional<Hall> findHall(const AppState& app, qint64 id)
{
    for (const Hall& hall : app.halls)
        if (hall.id == id)
            return hall;
    return std::nullopt;
}

QWidget* dialogBody(const QString& name)
{
    auto* body = new QWidget;
    body->setObjectName(name);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return body;
}

QVBoxLayout* columnOf(QWidget* body)
{
    return static_cast<QVBoxLayout*>(body->layout());
}

// "−1", the count (with a suffix) and "+1"; the count never goes below 1.
QWidget* countStepper(std::shared_ptr<qint64> count, const QString& suffix, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* value = new AppLabel(QString::number(*count) + suffix, AppTheme::sans({.size = 18, .weight = 700}), row);
    value->setObjectName(QStringLiteral("stepperValue"));
    value->setAlignment(Qt::AlignCenter);
    value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(qtyStepButton(QStringLiteral("−1"), [count, value, suffix] {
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

AppLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new AppLabel(text, AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::muted)}), parent);
    label->setWordWrap(true);
    return label;
}

PrimaryButton* mainButton(const QString& label, std::function<void()> onTap, QWidget* parent)
{
    auto* button = new PrimaryButton(label, std::move(onTap), parent);
    button->setFullWidth(true);
    return button;
}

void focusSoon(QWidget* field)
{
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

}  // namespace

void HallsView::openGuestsDialog(const RestTable& table)
{
    QWidget* body = dialogBody(QStringLiteral("guestsDialog"));
    auto* column = columnOf(body);
    column->addWidget(caption(QStringLiteral("Количество гостей за столом"), body));
    auto guests = std::make_shared<qint64>(std::max<qint64>(1, table.seats));
    column->addWidget(countStepper(guests, QString(), body));
    QPointer<HallsView> self(this);
    const qint64 tableId = table.id;
    column->addWidget(mainButton(QStringLiteral("Открыть стол"), [self, body, guests, tableId] {
        ModalRoute::closeFrom(body);
        if (!self)
            return;
        // The table may have been deleted while the dialog was open.
        if (const std::optional<RestTable> current = findTable(self->_app, tableId))
            self->openTableAt(*guests, *current);
    }, body));
    showDesktopDialog(this, table.name + QStringLiteral(" · открыть заказ"), body);
}

void HallsView::openTableAddDialog()
{
    if (_app.halls.isEmpty()) {
        showToast(this, QStringLiteral("Сначала создайте зал"), ToastStyle::warning(kInfoIcon));
        return;
    }
    const qint64 hallId = shownHallId(_app.halls, _view.hallId());
    QWidget* body = dialogBody(QStringLiteral("tableAddDialog"));
    auto* column = columnOf(body);
    auto* name = new DesktopInput(proposedTableName(_app, hallId), QStringLiteral("Название/номер стола"), body);
    name->setObjectName(QStringLiteral("tableNameInput"));
    column->addWidget(name);
    column->addWidget(caption(QStringLiteral("Количество мест"), body));
    auto seats = std::make_shared<qint64>(4);
    column->addWidget(countStepper(seats, QStringLiteral(" мест"), body));
    column->addWidget(caption(QStringLiteral("⏱ Почасовая аренда, сум/час (0 — обычный стол)"), body));
    auto* rate = new DesktopInput(QStringLiteral("0"), QStringLiteral("Например: 50 000"), body);
    rate->setObjectName(QStringLiteral("tableRateInput"));
    column->addWidget(rate);
    QPointer<HallsView> self(this);
    column->addWidget(mainButton(QStringLiteral("Добавить стол"), [self, body, name, seats, rate] {
        if (!self)
            return;
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty()) {
            showToast(self, QStringLiteral("Введите название"), ToastStyle::danger());
            return;
        }
        const qint64 hall = shownHallId(self->_app.halls, self->_view.hallId());
        self->_app.addTable(hall, trimmed, *seats, parseRate(rate->text()));
        ModalRoute::closeFrom(body);
    }, body));
    showDesktopDialog(this, QStringLiteral("Новый стол"), body);
}

void HallsView::openTableEditDialog(const RestTable& table)
{
    QWidget* body = dialogBody(QStringLiteral("tableEditDialog"));
    auto* column = columnOf(body);
    auto* name = new DesktopInput(table.name, QStringLiteral("Название/номер"), body);
    name->setObjectName(QStringLiteral("tableNameInput"));
    column->addWidget(name);
    column->addWidget(caption(QStringLiteral("Количество мест"), body));
    auto seats = std::make_shared<qint64>(std::max<qint64>(1, table.seats));
    column->addWidget(countStepper(seats, QStringLiteral(" мест"), body));
    column->addWidget(caption(QStringLiteral("Зал"), body));
    auto chosenHall = std::make_shared<qint64>(table.hallId);
    auto* chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("hallChoice"));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    const QList<Hall> halls = _app.halls;
    auto drawChips = std::make_shared<std::function<void()>>();
    *drawChips = [chips, chipRow, halls, chosenHall, weakDraw = std::weak_ptr(drawChips)] {
        for (QWidget* old : chips->findChildren<HoverBox*>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->deleteLater();
        }
        int index = 0;
        for (const Hall& hall : halls) {
            const qint64 id = hall.id;
            chipRow->insertWidget(index++, chipButton(hall.name, id == *chosenHall, [chosenHall, id, weakDraw] {
                *chosenHall = id;
                if (auto draw = weakDraw.lock())
                    (*draw)();
            }, chips));
        }
    };
    (*drawChips)();
    chipRow->addStretch(1);
    column->addWidget(chips);
    column->addWidget(caption(QStringLiteral("⏱ Почасовая аренда, сум/час (0 — обычный стол)"), body));
    auto* rate = new DesktopInput(rateFieldText(table.hourlyRate), QStringLiteral("Например: 50 000"), body);
    rate->setObjectName(QStringLiteral("tableRateInput"));
    column->addWidget(rate);
    QPointer<HallsView> self(this);
    const qint64 tableId = table.id;
    column->addWidget(mainButton(QStringLiteral("Сохранить"), [self, body, name, seats, chosenHall, rate, tableId, drawChips] {
        ModalRoute::closeFrom(body);
        if (!self)
            return;
        // Saved whole under its id; a table deleted meanwhile is not brought back.
        const std::optional<RestTable> current = findTable(self->_app, tableId);
        if (!current)
            return;
        const QString trimmed = name->text().trimmed();
        self->_app.updateTable(*current, *chosenHall, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed),
                               *seats, parseRate(rate->text()));
    }, body));
    column->addWidget(dangerBar(QStringLiteral("Удалить стол"), [self, body, tableId] {
        ModalRoute::closeFrom(body);
        if (self)
            self->_app.removeTable(tableId);
    }, body));
    showDesktopDialog(this, QStringLiteral("Стол «") + table.name + QStringLiteral("»"), body);
}

void HallsView::openHallAddDialog()
{
    QWidget* body = dialogBody(QStringLiteral("hallAddDialog"));
    auto* column = columnOf(body);
    auto* name = new DesktopInput({}, QStringLiteral("Название зала — например: Терраса"), body);
    name->setObjectName(QStringLiteral("hallNameInput"));
    column->addWidget(name);
    QPointer<HallsView> self(this);
    column->addWidget(mainButton(QStringLiteral("Создать"), [self, body, name] {
        if (!self)
            return;
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty()) {
            showToast(self, QStringLiteral("Введите название"), ToastStyle::danger());
            return;
        }
        self->_app.addHall(trimmed);
        if (!self->_app.halls.isEmpty())
            self->_view.setHallId(self->_app.halls.last().id);
        ModalRoute::closeFrom(body);
    }, body));
    showDesktopDialog(this, QStringLiteral("Новый зал"), body);
    focusSoon(name);
}

void HallsView::openHallEditDialog(const Hall& hall)
{
    QWidget* body = dialogBody(QStringLiteral("hallEditDialog"));
    auto* column = columnOf(body);
    auto* name = new DesktopInput(hall.name, QStringLiteral("Название зала"), body);
    name->setObjectName(QStringLiteral("hallNameInput"));
    column->addWidget(name);
    QPointer<HallsView> self(this);
    const qint64 hallId = hall.id;
    column->addWidget(mainButton(QStringLiteral("Сохранить"), [self, body, name, hallId] {
        ModalRoute::closeFrom(body);
        if (!self)
            return;
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty())
            return;
        if (const std::optional<Hall> current = findHall(self->_app, hallId))
            self->_app.renameHall(*current, trimmed);
    }, body));
    column->addWidget(dangerBar(QStringLiteral("Удалить зал и его столы"), [self, body, hallId] {
        ModalRoute::closeFrom(body);
        if (!self)
            return;
        self->_app.removeHall(hallId);
        self->_view.setHallId(shownHallId(self->_app.halls, 0));
    }, body));
    showDesktopDialog(this, QStringLiteral("Зал «") + hall.name + QStringLiteral("»"), body);
}
