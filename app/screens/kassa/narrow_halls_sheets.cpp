// The sheets of the narrow halls view: the number of guests of a table being opened, a new
// table, a table's settings, a new hall, a hall's settings and the service fee. Each works on its
// own copies of the values and writes nothing before its button (the service sheet's choices take
// effect at once); a record edited here is found again by its id.
#include "app/screens/kassa/halls_texts.h"
#include "app/screens/kassa/kassa_desktop_texts.h"
#include "app/screens/kassa/narrow_controls.h"
#include "app/screens/kassa/narrow_halls.h"
#include "app/screens/kassa/narrow_view_state.h"
#include "app/state/app_state.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

// Returns a copy of the record as it stands now, or nothing if it was deleted. The sheets call it
// when their button is pressed, so they act on current data and not on the record they were opened
// with.
std::optional<RestTable> findTable(const AppState& app, qint64 id)
{
    for (const RestTable& table : app.tables)
        if (table.id == id)
            return table;
    return std::nullopt;
}

// The same lookup for halls, used when a rename is saved.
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
    // Both buttons and the calling sheet share the one counter, so the sheet's main button reads
    // the latest number without asking this widget. The label starts from the value as given,
    // which is why callers pass at least 1.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* value = new AppLabel(QString::number(*count) + suffix, AppTheme::sans({.size = 18, .weight = 700}), row);
    value->setObjectName(QStringLiteral("stepperValue"));
    value->setAlignment(Qt::AlignCenter);
    value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(qtyStepButton(QStringLiteral("−1"), [count, value, suffix] {
        // At 1 the tap changes nothing and the label is rewritten with the same number.
        if (*count > 1)
            --*count;
        value->setText(QString::number(*count) + suffix);
    }, row), 1);
    layout->addWidget(value, 1);
    layout->addWidget(qtyStepButton(QStringLiteral("+1"), [count, value, suffix] {
        // There is no upper limit here.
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
    // Waits for the event loop so that the sheet is on screen before its field asks for focus. The
    // field is the timer's context, so if it is destroyed first the call is dropped.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

}  // namespace

// Asks for the guest count of a free table and then hands over to openTableAt; closing the sheet
// any other way opens nothing.
void NarrowHallsView::openGuestsSheet(const RestTable& table)
{
    QWidget* body = narrowSheetBody(QStringLiteral("guestsSheet"));
    auto* column = sheetColumn(body);
    column->addWidget(caption(QStringLiteral("Количество гостей за столом"), body));
    // Proposes one guest per seat but never fewer than 1: a table for 4 starts at 4, a table with
    // 0 seats at 1.
    auto guests = std::make_shared<qint64>(std::max<qint64>(1, table.seats));
    column->addWidget(countStepper(guests, QString(), body));
    // The view can be destroyed while the sheet is open, so the button's handler holds a guarded
    // pointer and tests it before use.
    QPointer<NarrowHallsView> self(this);
    const qint64 tableId = table.id;
    column->addWidget(mainButton(QStringLiteral("Открыть стол"), [self, body, guests, tableId] {
        // Closes first, so the sheet goes away even when the table turns out to have been deleted.
        ModalRoute::closeFrom(body);
        if (!self)
            return;
        // The table may have been deleted while the sheet was open.
        if (const std::optional<RestTable> current = findTable(self->_app, tableId))
            self->openTableAt(*guests, *current);
    }, body));
    showNarrowSheet(this, table.name + QStringLiteral(" · открыть заказ"), body);
}

void NarrowHallsView::openTableAddSheet()
{
    // A table has to belong to a hall, so without one the sheet is not opened at all.
    if (_app.halls.isEmpty()) {
        showToast(this, QStringLiteral("Сначала создайте зал"), ToastStyle::warning(Icons::info));
        return;
    }
    // This id serves only to propose a name. The hall that receives the table is worked out again
    // on saving, so it is the one shown at that moment.
    const qint64 hallId = shownHallId(_app.halls, _view.hallId());
    QWidget* body = narrowSheetBody(QStringLiteral("tableAddSheet"));
    auto* column = sheetColumn(body);
    auto* name = new DesktopInput(proposedTableName(_app, hallId), QStringLiteral("Название/номер стола"), body);
    name->setObjectName(QStringLiteral("tableNameInput"));
    column->addWidget(name);
    column->addWidget(caption(QStringLiteral("Количество мест"), body));
    // New tables start at 4 seats.
    auto seats = std::make_shared<qint64>(4);
    column->addWidget(countStepper(seats, QStringLiteral(" мест"), body));
    QPointer<NarrowHallsView> self(this);
    // Unlike the edit sheet, this one closes only after a successful save, so a rejected name can
    // be corrected in place.
    column->addWidget(mainButton(QStringLiteral("Добавить стол"), [self, body, name, seats] {
        if (!self)
            return;
        const QString trimmed = name->text().trimmed();
        // Tested after trimming, so a name made of spaces alone counts as empty.
        if (trimmed.isEmpty()) {
            showToast(self, QStringLiteral("Введите название"), ToastStyle::danger());
            return;
        }
        // This layout knows no hourly rate: the table is an ordinary one.
        self->_app.addTable(shownHallId(self->_app.halls, self->_view.hallId()), trimmed, *seats);
        ModalRoute::closeFrom(body);
    }, body));
    showNarrowSheet(this, QStringLiteral("Новый стол"), body);
}

// Gathers name, seats and hall in the sheet and writes them together on saving; picking another
// hall chip moves nothing until then.
void NarrowHallsView::openTableEditSheet(const RestTable& table)
{
    QWidget* body = narrowSheetBody(QStringLiteral("tableEditSheet"));
    auto* column = sheetColumn(body);
    auto* name = new DesktopInput(table.name, QStringLiteral("Название/номер"), body);
    name->setObjectName(QStringLiteral("tableNameInput"));
    column->addWidget(name);
    column->addWidget(caption(QStringLiteral("Количество мест"), body));
    // Raises a stored count below 1 to 1, the lowest value the stepper can return to.
    auto seats = std::make_shared<qint64>(std::max<qint64>(1, table.seats));
    column->addWidget(countStepper(seats, QStringLiteral(" мест"), body));
    column->addWidget(caption(QStringLiteral("Зал"), body));
    auto chosenHall = std::make_shared<qint64>(table.hallId);
    auto* chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("hallChoice"));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    // A snapshot: halls added or renamed while the sheet is open do not appear among its chips.
    const QList<Hall> halls = _app.halls;
    // The drawing function has to call itself from the chips it creates. It therefore sees itself
    // through a weak pointer, since a strong one would form a cycle and never be freed.
    auto drawChips = std::make_shared<std::function<void()>>();
    *drawChips = [chips, chipRow, halls, chosenHall, weakDraw = std::weak_ptr(drawChips)] {
        // Looks only at direct children, which are the chips of the previous drawing. One of them
        // may be the chip whose tap is still running, so they are hidden now and deleted later.
        for (QWidget* old : chips->findChildren<HoverBox*>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->deleteLater();
        }
        // Inserting from position 0 upward keeps the new chips in list order and ahead of the
        // trailing stretch.
        int index = 0;
        for (const Hall& hall : halls) {
            const qint64 id = hall.id;
            chipRow->insertWidget(index++, chipButton(hall.name, id == *chosenHall, [chosenHall, id, weakDraw] {
                *chosenHall = id;
                // The lock fails once the sheet's button, which owns the function, is gone; the
                // tap then just records the choice.
                if (auto draw = weakDraw.lock())
                    (*draw)();
            }, chips));
        }
    };
    (*drawChips)();
    // Added once, after the first drawing; later drawings insert in front of it, so the chips stay
    // at the left.
    chipRow->addStretch(1);
    column->addWidget(chips);
    QPointer<NarrowHallsView> self(this);
    const qint64 tableId = table.id;
    // Capturing drawChips, though the body never calls it, keeps the function alive as long as
    // this button. Without it the last strong pointer would end with this method and the chips
    // would stop redrawing.
    column->addWidget(mainButton(QStringLiteral("Сохранить"), [self, body, name, seats, chosenHall, tableId, drawChips] {
        ModalRoute::closeFrom(body);
        if (!self)
            return;
        // Saved whole under its id; a table deleted meanwhile is not brought back.
        const std::optional<RestTable> current = findTable(self->_app, tableId);
        if (!current)
            return;
        // The field is read after closeFrom, so closing must leave the sheet's widgets alive until
        // this handler returns. A blank name is passed on as no value, not as an empty string, and
        // the hall and seats are still saved.
        const QString trimmed = name->text().trimmed();
        // No rate given: the table keeps the one it has.
        self->_app.updateTable(*current, *chosenHall, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed), *seats);
    }, body));
    // Deletes by id alone; whatever was changed in the sheet is discarded.
    column->addWidget(dangerBar(QStringLiteral("Удалить стол"), [self, body, tableId] {
        ModalRoute::closeFrom(body);
        if (self)
            self->_app.removeTable(tableId);
    }, body));
    showNarrowSheet(this, QStringLiteral("Стол «") + table.name + QStringLiteral("»"), body);
}

void NarrowHallsView::openHallAddSheet()
{
    QWidget* body = narrowSheetBody(QStringLiteral("hallAddSheet"));
    auto* column = sheetColumn(body);
    auto* name = new DesktopInput({}, QStringLiteral("Название зала — например: Терраса"), body);
    name->setObjectName(QStringLiteral("hallNameInput"));
    column->addWidget(name);
    QPointer<NarrowHallsView> self(this);
    // A blank name leaves the sheet open with a message, and the sheet closes only after the hall
    // is added.
    column->addWidget(mainButton(QStringLiteral("Создать"), [self, body, name] {
        if (!self)
            return;
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty()) {
            showToast(self, QStringLiteral("Введите название"), ToastStyle::danger());
            return;
        }
        self->_app.addHall(trimmed);
        // Selects the hall just created, relying on addHall to append it to the list. The check
        // matters because last() must not be called on an empty list.
        if (!self->_app.halls.isEmpty())
            self->_view.setHallId(self->_app.halls.last().id);
        ModalRoute::closeFrom(body);
    }, body));
    showNarrowSheet(this, QStringLiteral("Новый зал"), body);
    // Has to follow showNarrowSheet, as the field can take focus only once it is visible.
    focusSoon(name);
}

void NarrowHallsView::openHallEditSheet(const Hall& hall)
{
    QWidget* body = narrowSheetBody(QStringLiteral("hallEditSheet"));
    auto* column = sheetColumn(body);
    auto* name = new DesktopInput(hall.name, QStringLiteral("Название зала"), body);
    name->setObjectName(QStringLiteral("hallNameInput"));
    column->addWidget(name);
    QPointer<NarrowHallsView> self(this);
    const qint64 hallId = hall.id;
    column->addWidget(mainButton(QStringLiteral("Сохранить"), [self, body, name, hallId] {
        ModalRoute::closeFrom(body);
        if (!self)
            return;
        const QString trimmed = name->text().trimmed();
        // The sheet is already closed here, so a blank name amounts to cancelling and the hall
        // keeps its old one.
        if (trimmed.isEmpty())
            return;
        // Renames the record as it is now; a hall deleted in the meantime is skipped.
        if (const std::optional<Hall> current = findHall(self->_app, hallId))
            self->_app.renameHall(*current, trimmed);
    }, body));
    column->addWidget(dangerBar(QStringLiteral("Удалить зал и его столы"), [self, body, hallId] {
        ModalRoute::closeFrom(body);
        if (!self)
            return;
        self->_app.removeHall(hallId);
        // Runs after the removal so that the choice is made from the remaining halls. Passing 0
        // starts from no choice at all, whichever hall was shown before.
        self->_view.setHallId(shownHallId(self->_app.halls, 0));
    }, body));
    showNarrowSheet(this, QStringLiteral("Зал «") + hall.name + QStringLiteral("»"), body);
}

void NarrowHallsView::openServiceSheet()
{
    QWidget* body = narrowSheetBody(QStringLiteral("serviceSheet"));
    auto* column = sheetColumn(body);
    auto* hint = new AppLabel(QStringLiteral("Добавляется к счёту заказов в зале (со столом)."),
                              AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), body);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto* chips = new QWidget(body);
    chips->setObjectName(QStringLiteral("serviceChips"));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    column->addWidget(chips);
    column->addWidget(caption(QStringLiteral("Своё значение, %"), body));
    auto* customRow = new QHBoxLayout;
    customRow->setSpacing(8);
    auto* custom = new DesktopInput(QString::number(_app.serviceFeePct), QStringLiteral("Например: 7"), body);
    custom->setObjectName(QStringLiteral("serviceInput"));
    customRow->addWidget(custom, 1);
    column->addLayout(customRow);

    // The handlers below need only the app state and widgets of this sheet, so they capture this
    // pointer and not the view. The app state must therefore outlive the sheet.
    AppState* app = &_app;
    auto drawChips = std::make_shared<std::function<void()>>();
    *drawChips = [chips, chipRow, app, custom, weakDraw = std::weak_ptr(drawChips)] {
        // Same redraw as in the table sheet: old chips are hidden at once and deleted later,
        // because the tapped one is still running its handler.
        for (QWidget* old : chips->findChildren<HoverBox*>(Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->deleteLater();
        }
        int index = 0;
        for (const qint64 percent : {0, 5, 10, 15}) {
            const QString label = percent == 0 ? QStringLiteral("Не использовать") : QStringLiteral("%1%").arg(percent);
            // A chip is marked only on an exact match, so a fee of 7 marks none. The longer label
            // of the 0 choice gets twice the stretch of the others.
            chipRow->insertWidget(index++, chipButton(label, app->serviceFeePct == percent, [app, custom, percent, weakDraw] {
                app->setServiceFeePct(percent);
                // Keeps the field in step with the chip; otherwise pressing OK afterwards would
                // put the older typed number back.
                custom->setText(QString::number(percent));
                if (auto draw = weakDraw.lock())
                    (*draw)();
            }, chips), percent == 0 ? 2 : 1);
        }
    };
    (*drawChips)();
    // Stores the fee before redrawing, because the chips take their mark from the stored value:
    // typing 10 marks the 10% chip. Its strong capture of drawChips also keeps the chips' weak
    // pointer valid.
    auto* ok = new PrimaryButton(QStringLiteral("OK"), [app, custom, drawChips] {
        app->setServiceFeePct(parseServicePercent(custom->text()));
        (*drawChips)();
    }, body);
    ok->setObjectName(QStringLiteral("serviceOk"));
    customRow->addWidget(ok);
    // Only closes the sheet, so a number typed without pressing OK is not applied.
    column->addWidget(mainButton(QStringLiteral("Готово"), [body] { ModalRoute::closeFrom(body); }, body));
    showNarrowSheet(this, QStringLiteral("Процент за обслуживание"), body);
}
