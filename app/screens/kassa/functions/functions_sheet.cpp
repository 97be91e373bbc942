/*
 * Builds the service menu once, group by group, from the cashier's role and the state at that
 * moment, and gives each row a callback for its tap. Apart from the switch rows and the locked
 * shift row, the callbacks are wrapped by closing(): it closes the sheet first and then runs an
 * action that holds its own copies of what it needs. Those copies are guarded pointers to the
 * register screen and the controller, which are tested before use, and plain pointers to AppState
 * and the printer, which must outlive the action. Work that waits, such as the drawer or the
 * logout, runs in static coroutines that never touch the sheet.
 */
#include "app/screens/kassa/functions/functions_sheet.h"

#include "app/screens/employees/employees_screen.h"
#include "app/screens/finance/finance_screen.h"
#include "app/screens/kassa/functions/debtors_screen.h"
#include "app/register/functions_sheet_figures.h"
#include "app/screens/kassa/functions/functions_sheet_sort.h"
#include "app/screens/kassa/functions/functions_sheet_switch.h"
#include "app/screens/kassa/functions/functions_sheet_x_report.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/functions/shift_sheet.h"
#include "app/screens/kassa/functions/shift_sheet_parts.h"
#include "app/screens/marketing/marketing_screen.h"
#include "app/screens/menu/menu_screen.h"
#include "app/screens/settings/settings_screen.h"
#include "app/screens/sklad/sklad_screen.h"
#include "app/screens/sklad/supply_form.h"
#include "app/screens/stats/stats_screen.h"
#include "app/printing/printer_service.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/confirm_dialog.h"
#include "app/widgets/navigation.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace sheetparts;

namespace {

const QColor kInk = QColor::fromRgba(0xFF141413);
// Also a marker: FunctionRow compares a row's colour with this constant to pick the danger tint of
// the emoji tile. A row in another red would get the plain tile.
const QColor kDanger = AppTheme::color(AppTheme::danger);

// Takes a null `context` as "the screen is gone" and does nothing, so callers can pass a QPointer
// without testing it.
void lockToast(QWidget* context)
{
    if (context)
        showToast(context, QStringLiteral("Доступно администратору и управляющему"), ToastStyle::neutral());
}

// The emoji of a row on a small rounded tile.
class EmojiTile : public QWidget {
public:
    EmojiTile(const QString& emoji, bool danger) : emoji_(emoji), danger_(danger) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::color(danger_ ? AppTheme::dangerBg : AppTheme::tile));
        painter.drawRoundedRect(rect(), 10, 10);
        painter.setFont(AppTheme::emojiFont(17));
        painter.setPen(kInk);
        painter.drawText(rect(), Qt::AlignCenter, emoji_);
    }

private:
    QString emoji_;
    bool danger_;
};

// One whole-width tap target of the sheet: the emoji tile, the title in the row's colour with the
// optional subtitle under it, the optional trailing element and a chevron. `top` draws a thin
// line above the row. The accessible name is the title, so tests find rows by it.
class FunctionRow : public QAbstractButton {
public:
    // Callers fill this with designated initialisers, which must follow the declaration order, so
    // moving a field breaks those calls. `trailing` may be null; otherwise the row takes ownership
    // of it when it is built.
    struct Spec {
        QString emoji;
        QString title;
        QString sub{};
        QColor color = kInk;
        QWidget* trailing = nullptr;
        bool top = true;
        bool chevron = true;
    };

    // The row is one button, and its texts and icons are child widgets laid over it. `onTap` must
    // not be empty, because it is called without a test on each click.
    FunctionRow(const Spec& spec, std::function<void()> onTap) : top_(spec.top)
    {
        setAccessibleName(spec.title);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 10, 12, 10);
        layout->setSpacing(12);
        layout->addWidget(new EmojiTile(spec.emoji, spec.color == kDanger));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* title = new AppLabel(spec.title, AppTheme::sans({.size = 15, .weight = 500, .color = spec.color}), this);
        title->setObjectName(QStringLiteral("title"));
        texts->addWidget(title);
        if (!spec.sub.isEmpty()) {
            auto* sub = new AppLabel(spec.sub, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}), this);
            sub->setObjectName(QStringLiteral("sub"));
            texts->addWidget(sub);
        }
        layout->addLayout(texts, 1);
        // The trailing widget and the chevron let mouse events through. Without that a tap on the
        // switch or the badge could stop at the child and never become a click of the row.
        if (spec.trailing) {
            spec.trailing->setParent(this);
            spec.trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(spec.trailing, 0, Qt::AlignVCenter);
        }
        if (spec.chevron) {
            auto* chevron = new IconLabel(Icons::chevronRight, 20, AppTheme::color(AppTheme::faint), this);
            chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(chevron);
        }
        // The callback moves into the connection, so it and all it captured live as long as the
        // button does.
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }

    bool hasTopLine() const { return top_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Paints just the background and the separator; the children draw the rest. The separator
        // starts at the layout's left margin and runs to the right edge: a row 400 wide gets a
        // line of 386 from x = 14.
        QPainter painter(this);
        if (isDown() || underMouse())
            painter.fillRect(rect(), AppTheme::color(AppTheme::background));
        if (top_)
            painter.fillRect(QRect(14, 0, width() - 14, 1), AppTheme::color(AppTheme::line));
    }
    // The paint code reads underMouse(), so entering and leaving must each ask for a repaint, or
    // the hover colour would appear late or stay behind.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    bool top_;
};

// The widget inside the sheet. It does not listen to AppState, so titles, subtitles, the badge and
// the set of rows stay as built until the sheet is opened again; a switch row alone refreshes
// itself, after its own tap.
class FunctionsSheet : public QWidget {
public:
    // The role is read here once and decides three things: whether the register switches are
    // shown, what the shift row does, and whether the X report and the sort dialog open or give
    // way to the lock toast.
    FunctionsSheet(QWidget* context, KassaController& controller, PrinterPickerOptions printing)
        : context_(context), controller_(&controller), app_(controller.app()), printing_(std::move(printing)),
          privileged_(isPrivilegedCashier(controller.cashier()))
    {
        setObjectName(QStringLiteral("functionsSheet"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 20);
        layout->setSpacing(6);
        layout->addWidget(dragHandle());
        layout->addWidget(new AppLabel(QStringLiteral("Функции"), AppTheme::serif(700, 22)));
        if (privileged_)
            layout->addWidget(kassaSettings());
        layout->addWidget(shiftAndReports());
        // The group is null when the user may open none of its pages; the test keeps a null widget
        // out of the layout.
        if (QWidget* management = managementGroup())
            layout->addWidget(management);
        layout->addWidget(group(QStringLiteral("Приложения"), applications()));
        layout->addWidget(group(QStringLiteral("Оборудование"), equipment()));
        layout->addWidget(group(QStringLiteral("Другое"), other()));
    }

private:
    AppState& app() const { return app_; }
    PrinterService* printer() const { return printing_.service; }

    // Closes the sheet, then runs the action with what the sheet captured (not with the sheet).
    std::function<void()> closing(std::function<void()> action)
    {
        // closeFrom() is the last use of `this`. An action passed in here must therefore capture
        // copies and guarded pointers, never the sheet or one of its widgets, because it runs when
        // the sheet is already closing. Closing first also means that a dialog opened by the
        // action does not come up over this sheet.
        return [this, action = std::move(action)] {
            ModalRoute::closeFrom(this);
            action();
        };
    }

    QWidget* row(const FunctionRow::Spec& spec, std::function<void()> onTap) { return new FunctionRow(spec, std::move(onTap)); }

    // Takes rows without a parent and adopts them through the layout, in list order. The column
    // has no spacing, so the lines the rows draw themselves are the separators; the first row of a
    // group is given `top = false` to keep a line off the card's upper edge.
    QWidget* group(const QString& title, const QList<QWidget*>& rows)
    {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("group"));
        // The accessible name keeps the title as passed, while the label below shows it in
        // capitals; a lookup by name must use the former.
        box->setAccessibleName(title);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 12, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(new AppLabel(title.toUpper(), AppTheme::sans({.size = 11, .weight = 700,
                                                                          .color = AppTheme::color(AppTheme::muted),
                                                                          .letterSpacing = 0.5})));
        auto* rowsBox = new QWidget;
        auto* column = new QVBoxLayout(rowsBox);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (QWidget* r : rows)
            column->addWidget(r);
        layout->addWidget(new AppCard(rowsBox, QMargins(0, 0, 0, 0)));
        return box;
    }

    // --- Register switches (privileged cashiers only); the sheet stays open ------------------

    QWidget* switchRow(const QString& emoji, const QString& title, const QString& sub, bool top,
                       std::function<bool()> value, std::function<void(bool)> change)
    {
        // `value` is asked again after each change, so the switch shows what the state holds and
        // not what the tap requested. With the value false, a tap calls change(true) and then
        // setOn(value()): the knob moves only if the state took the change. The raw `toggle`
        // pointer is valid in the callback because the row that owns the callback also owns the
        // switch.
        auto* toggle = new SheetSwitch(value());
        auto* r = new FunctionRow({.emoji = emoji, .title = title, .sub = sub, .trailing = toggle, .top = top,
                                   .chevron = false},
                                  [toggle, value, change] {
                                      change(!value());
                                      toggle->setOn(value());
                                  });
        return r;
    }

    QWidget* kassaSettings()
    {
        // The closures take the state's address and not the sheet, and read the setting through it
        // at the time of the tap.
        AppState* state = &app_;
        return group(QStringLiteral("Настройки кассы"),
                     {switchRow(QStringLiteral("⏱"), QStringLiteral("Почасовая аренда столов"),
                                QStringLiteral("Тариф задаётся в карточке стола (0 — обычный стол)"), false,
                                [state] { return state->hourlyRentEnabled; },
                                [state](bool on) { state->setHourlyRentEnabled(on); }),
                      switchRow(QStringLiteral("👥"), QStringLiteral("Спрашивать число гостей"),
                                QStringLiteral("При открытии стола показывать вопрос о гостях"), true,
                                [state] { return state->askGuests; }, [state](bool on) { state->setAskGuests(on); })});
    }

    // --- Shift and reports -------------------------------------------------------------------

    QWidget* shiftAndReports()
    {
        // Local copies for the actions below, which run after the sheet has been closed and so
        // must not read its members. `context` is guarded because the register screen can go away
        // in the meantime.
        QPointer<QWidget> context = context_;
        AppState* state = &app_;
        PrinterService* print = printer();
        QList<QWidget*> rows;
        // With cash shifts turned off the group has no shift row. The X report is then the first
        // row, which is why its `top` is `shifts`.
        const bool shifts = app().cashShiftsEnabled;
        if (shifts) {
            // An open shift gives the red closing row, no shift gives the opening row; both lead
            // to the same shift sheet. The subtitle is worked out from the shift, the cash balance
            // and the clock as they are now.
            const bool open = app().currentShift.has_value();
            FunctionRow::Spec spec{.emoji = QStringLiteral("🕐"),
                                   .title = open ? QStringLiteral("Закрыть смену · Z-отчёт") : QStringLiteral("Открыть смену"),
                                   .sub = shiftRowSubtitle(app().currentShift, app().cashBoxBalance(), app().now()),
                                   .color = open ? kDanger : kInk,
                                   .top = false};
            if (privileged_)
                rows.append(row(spec, closing([context, state, print] {
                                    if (context)
                                        showShiftSheet(context, *state, print);
                                })));
            else
                rows.append(row(spec, [context] { lockToast(context); }));  // the sheet stays open
        }
        const bool privileged = privileged_;
        rows.append(row({.emoji = QStringLiteral("📊"), .title = QStringLiteral("X-отчёт"),
                         .sub = QStringLiteral("Информационный, смена не закрывается"), .top = shifts},
                        closing([context, state, print, privileged] {
                            // The sheet closes for both roles here, unlike with the locked shift
                            // row. The toast still has a place to appear, since it belongs to the
                            // register screen.
                            if (!context)
                                return;
                            if (privileged)
                                showXReportSheet(context, *state, print);
                            else
                                lockToast(context);
                        })));
        const QList<Client> debtors = app().debtors();
        // No debtors means no badge at all instead of a zero; the row accepts the null. With three
        // debtors the badge reads "3".
        QWidget* badge = debtors.isEmpty() ? nullptr : StatusBadge::danger(QString::number(debtors.size()));
        if (badge)
            badge->setObjectName(QStringLiteral("debtorsBadge"));
        rows.append(row({.emoji = QStringLiteral("📒"), .title = QStringLiteral("Должники"),
                         .sub = debtsRowSubtitle(app().totalDebt()), .trailing = badge},
                        closing([context, state, print] {
                            if (context)
                                showDebtorsSheet(context, *state, print);
                        })));
        return group(QStringLiteral("Смена и отчёты"), rows);
    }

    // --- Management pages, as the role of the signed-in user allows -------------------------

    // Pushes the screen: centred inside a box of at most `maxWidth` on a wide window, at full width
    // otherwise (the width is tested again at the tap).
    static void pushPage(QWidget* context, QWidget* screen, int maxWidth)
    {
        // The screen is already built when it arrives here and nobody owns it yet. Without a
        // navigator to take it, it has to be deleted here or it would leak.
        Navigator* navigator = Navigator::of(context);
        if (!navigator) {
            delete screen;
            return;
        }
        navigator->push(isWideWindow(context) ? centeredPage(screen, maxWidth) : screen);
    }

    QWidget* pageRow(const QString& emoji, const QString& title, std::function<QWidget*()> make, int maxWidth, bool top)
    {
        // `make` is a factory called at the tap, after the screen pointer has been tested.
        // Building the sheet therefore creates none of the pages, and none is made when there is
        // nowhere to show it.
        QPointer<QWidget> context = context_;
        return row({.emoji = emoji, .title = title, .top = top}, closing([context, make, maxWidth] {
                       if (context)
                           pushPage(context, make(), maxWidth);
                   }));
    }

    QWidget* managementGroup()
    {
        // One management page: the permission that reveals it, the factory that builds it, and the
        // widest it may get on a wide window.
        struct Entry {
            QString emoji;
            QString title;
            QString permission;
            std::function<QWidget*()> make;
            int maxWidth;
        };
        AppState* state = &app_;
        // Copied into the settings factory, which runs after the sheet has closed and so cannot
        // use printing_.
        const PrinterPickerOptions printing = printing_;
        const QList<Entry> entries{
            {QStringLiteral("📊"), QStringLiteral("Статистика"), QStringLiteral("stats"), [state] { return new StatsScreen(*state); }, 1000},
            {QStringLiteral("💰"), QStringLiteral("Финансы"), QStringLiteral("finance"), [state] { return new FinanceScreen(*state); }, 900},
            {QStringLiteral("🍔"), QStringLiteral("Меню"), QStringLiteral("menu"), [state] { return new MenuScreen(*state); }, 1000},
            {QStringLiteral("👥"), QStringLiteral("Сотрудники"), QStringLiteral("employees"),
             [state] { return new EmployeesScreen(*state); }, 1100},
            {QStringLiteral("📣"), QStringLiteral("Маркетинг"), QStringLiteral("marketing"),
             [state] { return new MarketingScreen(*state); }, 1000},
            {QStringLiteral("⚙\uFE0F"), QStringLiteral("Настройки"), QStringLiteral("settings"),
             [state, printing] {
                 auto* settings = new SettingsScreen(*state);
                 settings->setPrinting(printing);  // the receipt card's picker uses the register's printer
                 return settings;
             },
             720},
        };
        QList<QWidget*> rows;
        // The list order is the display order, and pages without permission are left out. The
        // separator depends on the rows already kept, not on the position in the list: a user with
        // just "finance" and "settings" gets Финансы without a line and Настройки with one.
        for (const Entry& entry : entries)
            if (app().can(entry.permission))
                rows.append(pageRow(entry.emoji, entry.title, entry.make, entry.maxWidth, !rows.isEmpty()));
        // Null tells the constructor to leave out the whole group, so no heading stands over an
        // empty card.
        if (rows.isEmpty())
            return nullptr;
        return group(QStringLiteral("Управление"), rows);
    }

    // --- Applications and equipment ----------------------------------------------------------

    QList<QWidget*> applications()
    {
        QPointer<QWidget> context = context_;
        AppState* state = &app_;
        // 760, not 720: the stock page's six tabs and its add square need 733 px on one line.
        return {pageRow(QStringLiteral("📋"), QStringLiteral("Инвентаризация"), [state] { return new SkladScreen(*state); }, 760, false),
                row({.emoji = QStringLiteral("🚚"), .title = QStringLiteral("Поставка")}, closing([context, state] {
                        if (context)
                            showSupplyForm(context, *state);
                    })),
                row({.emoji = QStringLiteral("📸"), .title = QStringLiteral("Накладная с фото AI")}, closing([context] {
                        if (context)
                            showToast(context, QStringLiteral("Накладная с фото — установите Vexilo AI в «Приложениях»"),
                                      ToastStyle::accent());
                    }))};
    }

    static QCoro::Task<void> openDrawer(QPointer<QWidget> context, PrinterPickerOptions printing)
    {
        // A reference to the printer itself, not to `printing`, so moving the options into the
        // picker further down does not affect it. The parameters are taken by value: they live in
        // the coroutine and stay valid across its waits, whatever happens to the sheet.
        PrinterService& service = printerOr(printing.service);
        // Without a configured printer this ends with the picker. The drawer is not opened after a
        // printer has been chosen; that takes another tap on the row.
        if (!service.isConfigured()) {
            if (!context)
                co_return;
            showToast(context, QStringLiteral("Сначала подключите принтер — ящик открывается через него"),
                      ToastStyle::warning(Icons::pointOfSale));
            QCoro::Task<void> picker = showPrinterPicker(context, std::nullopt, std::move(printing));
            co_await std::move(picker);
            co_return;
        }
        // The result is kept and told after the try block. The caller drops the task, so an
        // exception that escaped would reach nobody and the cashier would see no message.
        // PrinterException is caught first so that its own message() is the one shown.
        std::optional<QString> failure;
        try {
            co_await service.openCashDrawerConfigured();
        } catch (const PrinterException& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // The screen may have closed while the printer was working, so the pointer is tested again
        // after the wait. If it is gone, neither success nor failure is shown.
        if (!context)
            co_return;
        if (failure)
            showToast(context, QStringLiteral("Не удалось открыть ящик: ") + *failure, ToastStyle::danger());
        else
            showToast(context, QStringLiteral("Денежный ящик открыт"));
    }

    QList<QWidget*> equipment()
    {
        QPointer<QWidget> context = context_;
        // Both rows get copies of the same options, so the picker and the drawer use the same
        // printer.
        PrinterPickerOptions printing = printing_;
        return {row({.emoji = QStringLiteral("🖨"), .title = QStringLiteral("Устройства (принтер чеков)"), .top = false},
                    closing([context, printing] {
                        if (context)
                            showPrinterPicker(context, std::nullopt, printing);
                    })),
                row({.emoji = QStringLiteral("💰"), .title = QStringLiteral("Открыть денежный ящик")},
                    closing([context, printing] { openDrawer(context, printing); }))};
    }

    // --- Other -------------------------------------------------------------------------------

    static QCoro::Task<void> logout(QPointer<QWidget> context, AppState* state, int openChecks)
    {
        // With no open checks the logout starts at once, even if the screen is gone. With open
        // checks it needs an answer, so a missing screen means no logout.
        if (openChecks > 0) {
            if (!context)
                co_return;
            // Built before the co_await: temporaries inside an awaited expression are not safe
            // with this compiler.
            ConfirmDialogOptions question;
            question.title = QStringLiteral("Выйти из аккаунта?");
            question.text = QStringLiteral("Есть незакрытых чеков: ") + QString::number(openChecks) +
                            QStringLiteral(". Они сохранятся и появятся при следующем входе, но лучше оплатить "
                                           "или закрыть их сейчас.");
            question.confirmLabel = QStringLiteral("Всё равно выйти");
            question.destructive = true;
            const RouteResult asked = showConfirmDialog(context, question);
            const QVariant answer = co_await asked;
            // Only a valid, true answer goes on; an answer without a value counts as a refusal.
            if (!(answer.isValid() && answer.toBool()))
                co_return;
        }
        // Reached long after the tap when a question was asked, so `state` must outlive the dialog
        // as well as the sheet.
        co_await state->logout();
    }

    QList<QWidget*> other()
    {
        QPointer<QWidget> context = context_;
        QPointer<KassaController> controller = controller_;
        AppState* state = &app_;
        const bool privileged = privileged_;
        return {row({.emoji = QStringLiteral("↕\uFE0F"), .title = QStringLiteral("Режим сортировки"), .top = false},
                    closing([context, state, privileged] {
                        if (!context)
                            return;
                        if (privileged)
                            showSortDialog(context, *state);
                        else
                            lockToast(context);
                    })),
                // No "Очистить кеш": the lists follow the database live, and nothing here would
                // clear or read anything again.
                row({.emoji = QStringLiteral("🔒"), .title = QStringLiteral("Заблокировать (PIN)")}, closing([controller] {
                        if (controller)
                            controller->lock();
                    })),
                row({.emoji = QStringLiteral("🚪"), .title = QStringLiteral("Выйти из аккаунта"), .color = kDanger,
                     .top = false},
                    closing([context, controller, state] {
                        // Counted at the tap and not when the sheet was built. A controller that
                        // is gone gives 0, which makes logout() skip its question.
                        const int open = controller ? checksWithLines(controller->checks()) : 0;
                        logout(context, state, open);
                    }))};
    }

    // The screen and the controller are guarded because either can be destroyed while the sheet is
    // open. app_ is a plain reference, so AppState must outlive the sheet.
    QPointer<QWidget> context_;
    QPointer<KassaController> controller_;
    AppState& app_;
    PrinterPickerOptions printing_;
    bool privileged_;
};

}  // namespace

void showFunctionsSheet(QWidget* context, KassaController& controller, PrinterPickerOptions printing)
{
    // The widget is created without a parent and handed to the sheet helper. `context` is used
    // twice: the sheet opens from it, and later toasts and pages go to it.
    showAdaptiveSheet(context, new FunctionsSheet(context, controller, std::move(printing)), 470);
}
