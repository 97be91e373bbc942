/*
 * Draws the staff page anew from its state instead of updating widgets in place. A tap changes a
 * member or AppState, a redraw is requested, and build() creates the chip row and the one section
 * that _tab selects. What must survive a redraw, such as which PINs and tokens are revealed, is
 * therefore kept in members of the screen and not in the widgets. Employees are read from AppState
 * and changed through it, while positions, registers, sessions and tokens are this screen's own
 * lists. Confirmations, the position sheet and the account deletion can answer after the screen is
 * gone, so their continuations hold a QPointer and test it first.
 */
#include "app/screens/employees/employees_screen.h"

#include "app/data/repository.h"
#include "app/screens/employees/employee_sheet.h"
#include "app/screens/employees/position_sheet.h"
#include "app/screens/employees/staff_widgets.h"
#include "app/screens/kassa/initials_avatar.h"
#include "app/services/auth_service.h"
#include "app/state/app_state.h"
#include "app/widgets/chips.h"
#include "app/widgets/list_card.h"
#include "app/widgets/page_title_bar.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QAbstractButton>
#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>

using staff::Position;

namespace {

constexpr Icons::Icon kPowerIcon = 0xe8ac;
constexpr Icons::Icon kKeyIcon = 0xe0da;
constexpr Icons::Icon kBookIcon = 0xe865;
const QString kDocsHost = QStringLiteral("developers.tolmaro.uz");

// The key is what build(), topRow() and onAdd() compare with _tab; the label is only shown.
// Renaming a key means changing those comparisons and the initial value of _tab too.
struct TabInfo {
    QString key;
    QString label;
};

// Built on the first call and shared afterwards. The order here is the order of the chips, and a
// new entry also needs its own branch in build().
const QList<TabInfo>& tabs()
{
    static const QList<TabInfo> list{
        {QStringLiteral("emp"), QStringLiteral("Сотрудники")}, {QStringLiteral("pos"), QStringLiteral("Должности")},
        {QStringLiteral("reg"), QStringLiteral("Кассы")},      {QStringLiteral("ven"), QStringLiteral("Заведения")},
        {QStringLiteral("ses"), QStringLiteral("Сессии")},     {QStringLiteral("int"), QStringLiteral("Интеграции")},
    };
    return list;
}

TextStyle muted(qreal size = 12.5)
{
    return AppTheme::sans({.size = size, .color = AppTheme::color(AppTheme::muted)});
}

// The Ignored policy and the minimum width of 1 let a layout make the label narrower than its
// text. Without them a long name would set the least width of its row and push the neighbours out
// of the page, which has no horizontal scroll bar.
AppLabel* elided(const QString& text, const TextStyle& style)
{
    auto* label = new AppLabel(text, style);
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A padded card holding one column.
AppCard* cardOf(QWidget* content)
{
    return new AppCard(content, QMargins(16, 14, 16, 14));
}

// Hands back two things: the widget as the result and its layout through the out parameter. The
// layout belongs to the widget, so the caller fills it but must not delete it.
QWidget* columnWidget(QVBoxLayout** column, int spacing = 4)
{
    auto* widget = new QWidget;
    *column = new QVBoxLayout(widget);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    return widget;
}

// macOS is recognised by its kernel type, since the product type Qt reports for it has differed
// between major versions. Whatever is neither Windows nor Darwin is reported as Linux.
QString systemName()
{
    if (QSysInfo::productType() == QLatin1String("windows"))
        return QStringLiteral("Windows");
    if (QSysInfo::kernelType() == QLatin1String("darwin"))
        return QStringLiteral("macOS");
    return QStringLiteral("Linux");
}

// The glyph stands for what a tap will do, not for the present state: the eye while the value is
// hidden, the monkey while it is shown.
QString eye(bool shown)
{
    return shown ? QStringLiteral("🙈") : QStringLiteral("👁");
}

// A row that opens something when tapped, with a light hover.
class TapRow : public QAbstractButton {
public:
    explicit TapRow(std::function<void()> onTap)
    {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }
    // The row is as large as the layout its maker puts into it. With no layout the invalid QSize
    // tells the parent that there is no preferred size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so the row has to supply one. It fills only
    // the pressed or hovered background; the labels inside are child widgets and paint themselves
    // on top.
    void paintEvent(QPaintEvent*) override
    {
        if (isDown() || underMouse()) {
            QPainter painter(this);
            painter.fillRect(rect(), AppTheme::color(AppTheme::background));
        }
    }
};

}  // namespace

EmployeesScreen::EmployeesScreen(AppState& app, QWidget* parent)
    : QWidget(parent), _app(app), _positions(staff::defaultPositions())
{
    setObjectName(QStringLiteral("employeesScreen"));
    QString signedIn;
    // The account's email is preferred. With no signed-in account, or an empty email, the current
    // employee's login is used, and an employee without a login leaves the text empty.
    if (const auto user = _app.auth().currentUser())
        signedIn = user->email;
    if (signedIn.isEmpty())
        signedIn = _app.currentUser().login.value_or(QString());
    // Each list starts with a single entry for this device. They are worked out once, here; a
    // redraw shows them again but does not recompute them.
    _registers = {staff::thisRegister(signedIn)};
    _sessions = {staff::thisDeviceSession(_app.currentUser().name, systemName())};

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new PageTitleBar(QStringLiteral("Сотрудники"), {.backLabel = QStringLiteral("Ещё")}));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Together with the resizable content this ties the page to the width of the viewport, so long
    // texts have to shrink instead of scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport stays unfilled so that the background painted by paintEvent() shows through
    // behind the cards.
    scroll->viewport()->setAutoFillBackground(false);
    // The builder captures this and runs again for each redraw, so build() must rely on members
    // only and never on widgets from an earlier pass.
    _body = new RedrawingContent([this](QVBoxLayout* column) { build(column); });
    _body->setObjectName(QStringLiteral("staffBody"));
    // The employee sheet and removeEmployee() do not redraw the page after a change to the
    // employees; the new list reaches it through this signal.
    _body->follow(&_app, &AppState::changed);
    scroll->setWidget(_body);
    page->addWidget(scroll, 1);
}

void EmployeesScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

// The key is not checked. One that matches no tab leaves just the chip row on the page, because
// build() has no final else.
void EmployeesScreen::setTab(const QString& key)
{
    _tab = key;
    redraw();
}

// Has to follow a change to any member that build() reads, such as _tab, _tokens or _shownPins,
// since these members send no signal of their own.
void EmployeesScreen::redraw()
{
    _body->requestRedraw();
}

void EmployeesScreen::build(QVBoxLayout* column)
{
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(10);
    column->addWidget(topRow());
    column->addSpacing(4);
    if (_tab == QStringLiteral("emp"))
        buildEmployees(column);
    else if (_tab == QStringLiteral("pos"))
        buildPositions(column);
    else if (_tab == QStringLiteral("reg"))
        buildRegisters(column);
    else if (_tab == QStringLiteral("ven"))
        buildVenues(column);
    else if (_tab == QStringLiteral("ses"))
        buildSessions(column);
    else if (_tab == QStringLiteral("int"))
        buildIntegrations(column);
    // Takes up the spare height, so that a tab with little content stays at the top instead of
    // being spread over the page.
    column->addStretch(1);
}

QWidget* EmployeesScreen::topRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    ChipChoice choice;
    // Labels and keys are parallel lists, filled in one pass so that position n in both means the
    // same tab. The pick handler gets the key, which goes straight to setTab().
    for (const TabInfo& t : tabs()) {
        choice.labels.append(t.label);
        choice.keys.append(t.key);
    }
    choice.selected = _tab;
    choice.onPick = [this](const QString& key) { setTab(key); };
    // Six tabs and the "＋" need more than a narrow page has: the tabs wrap onto a second line
    // there instead of running under the "＋" cut mid-word.
    auto* chips = new ChipGroup(choice);
    chips->setObjectName(QStringLiteral("staffTabs"));
    layout->addWidget(chips, 1, Qt::AlignTop);
    // These are the tabs for which onAdd() has a branch; keep the two in step, or the button
    // appears and does nothing. Tokens are added by a button of their own at the end of their tab.
    const bool hasAdd = _tab == QStringLiteral("emp") || _tab == QStringLiteral("pos") || _tab == QStringLiteral("reg");
    if (hasAdd) {
        auto* add = new PrimaryButton(QStringLiteral("＋"), [this] { onAdd(); });
        add->setObjectName(QStringLiteral("staffAdd"));
        add->setFixedSize(40, 34);
        layout->addWidget(add, 0, Qt::AlignTop);
    }
    return row;
}

void EmployeesScreen::onAdd()
{
    if (_tab == QStringLiteral("emp")) {
        openEmployeeSheet(std::nullopt);
    } else if (_tab == QStringLiteral("pos")) {
        openPositionSheet(std::nullopt);
    } else if (_tab == QStringLiteral("reg")) {
        // The count stands in for a running number. The list starts with one entry, so the first
        // tap passes 1 and the second 2. Registers are only ever appended here, so no count is
        // passed twice; removing entries would break that.
        _registers.append(staff::nextRegister(_registers.size()));
        redraw();
        showToast(this, QStringLiteral("Касса добавлена"));
    }
}

// --- Employees ---------------------------------------------------------------------------------

void EmployeesScreen::buildEmployees(QVBoxLayout* column)
{
    // A missing key yields an invalid QVariant, whose type is not QString, so the card is left
    // out, just as it is for an empty string or a value stored as a number.
    const QVariant code = _app.cafeInfo.value(QStringLiteral("code"));
    if (code.typeId() == QMetaType::QString && !code.toString().isEmpty()) {
        QVBoxLayout* inner = nullptr;
        QWidget* content = columnWidget(&inner, 2);
        auto* head = new QHBoxLayout;
        head->setSpacing(10);
        auto* key = new AppLabel(QStringLiteral("🔑"), AppTheme::sans({.size = 20}));
        head->addWidget(key);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new AppLabel(QStringLiteral("Код заведения — для входа сотрудников"),
                                      AppTheme::sans({.size = 13.5, .weight = 600})));
        texts->addWidget(new AppLabel(QStringLiteral("Сотрудник входит: логин + пароль + этот код"), muted(12)));
        head->addLayout(texts, 1);
        inner->addLayout(head);
        auto* value = new AppLabel(code.toString(), AppTheme::serif(700, 28));
        value->setObjectName(QStringLiteral("venueCode"));
        // Lets the code be selected and copied, by mouse or by keyboard; a plain label would only
        // display it.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        inner->addSpacing(6);
        inner->addWidget(value);
        column->addWidget(cardOf(content));
    }
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("employeeList"));
    // std::as_const keeps the range loop from detaching, that is deep-copying, a shared Qt list
    // just to read it.
    for (const Employee& e : std::as_const(_app.employees))
        card->addRow(employeeRow(e));
    column->addWidget(card);
}

QWidget* EmployeesScreen::employeeRow(const Employee& employee)
{
    const qint64 id = employee.id;
    // The handlers take a copy of the employee. The parameter refers to an element of
    // _app.employees, and that list can change between building the row and the tap.
    auto* row = new TapRow([this, employee] { openEmployeeSheet(employee); });
    row->setObjectName(QStringLiteral("employeeRow"));
    row->setAccessibleName(employee.name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 10, 10);
    layout->setSpacing(12);
    layout->addWidget(new InitialsAvatar(employee.initials(), 40), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(elided(employee.name, AppTheme::sans({.size = 15, .weight = 600})));
    // An employee without a phone still gets a complete line, for example "Официант · —".
    const QString phone = employee.phone.isEmpty() ? QStringLiteral("—") : employee.phone;
    names->addWidget(elided(employee.role + QStringLiteral(" · ") + phone, muted()));
    head->addLayout(names, 1);
    auto* remove = new staff::EmojiIconButton(QStringLiteral("🗑"), [this, employee] { deleteEmployee(employee); },
                                              AppTheme::color(AppTheme::dangerBg));
    remove->setObjectName(QStringLiteral("deleteEmployee"));
    head->addWidget(remove, 0, Qt::AlignTop);
    texts->addLayout(head);

    // Looked up by employee id and not by row position, so a revealed PIN stays with its employee
    // when the list changes order or length.
    const bool shown = _shownPins.contains(id);
    auto* pinLine = new QHBoxLayout;
    pinLine->setSpacing(4);
    auto* pin = new AppLabel(QStringLiteral("PIN ") + staff::pinRowText(employee, shown),
                             AppTheme::sans({.size = 12.5, .weight = 500}));
    pin->setObjectName(QStringLiteral("pinText"));
    pinLine->addWidget(pin);
    auto* toggle = new staff::EmojiIconButton(eye(shown), [this, id] {
        // QSet::remove() tells whether the id was present, so one call both tests and hides. With
        // id 7 absent it returns false and 7 is inserted, which shows the PIN; the next tap
        // removes 7 and hides it again.
        if (!_shownPins.remove(id))
            _shownPins.insert(id);
        redraw();
    }, AppTheme::color(AppTheme::tile));
    toggle->setObjectName(QStringLiteral("pinToggle"));
    toggle->setFixedSize(26, 22);
    pinLine->addWidget(toggle);
    pinLine->addStretch(1);
    // A missing value and an empty one are treated alike: both read as never having signed in.
    const QString lastLogin = employee.lastLogin.value_or(QString());
    pinLine->addWidget(new AppLabel(QStringLiteral("вход: ")
                                        + (lastLogin.isEmpty() ? QStringLiteral("ещё не входил(а)") : lastLogin),
                                    muted(11.5)));
    texts->addLayout(pinLine);
    layout->addLayout(texts, 1);
    return row;
}

// Without an employee the sheet opens for a new one. The role choices come from _positions as they
// are now, so positions added or renamed on this screen are offered at once.
void EmployeesScreen::openEmployeeSheet(const std::optional<Employee>& employee)
{
    EmployeeSheet::open(this, _app, employee, staff::positionNames(_positions));
}

void EmployeesScreen::deleteEmployee(const Employee& employee)
{
    // The rules decide before the question is asked, so a refused deletion never reaches the
    // confirmation. The outcome is captured, and confirming follows the path chosen at this point.
    const staff::Deletion how = staff::deletionOf(employee, _app.currentUser(), _app.repo().isBound());
    if (how == staff::Deletion::RefuseOwner) {
        showToast(this, QStringLiteral("Нельзя удалить владельца"), ToastStyle::danger(Icons::block));
        return;
    }
    if (how == staff::Deletion::RefuseSelf) {
        showToast(this, QStringLiteral("Нельзя удалить себя"), ToastStyle::danger(Icons::block));
        return;
    }
    // The answer comes after this method has returned, so the handler holds a guarded pointer and
    // its own copy of the employee instead of relying on the reference parameter.
    QPointer<EmployeesScreen> self(this);
    staff::confirmSheet(this, QStringLiteral("Удалить сотрудника?"),
                        QStringLiteral("«") + employee.name + QStringLiteral("» потеряет доступ к кассе и админке."),
                        QStringLiteral("Удалить"), [self, employee, how] {
                            if (self)
                                self->removeEmployee(employee, how == staff::Deletion::CallFunction);
                        });
}

// The employee is a value parameter because the coroutine outlives the handler that starts it; its
// copy lives in the coroutine frame across the wait.
QCoro::Task<void> EmployeesScreen::removeEmployee(Employee employee, bool throughFunction)
{
    // Done before the outcome is known, so the PIN is hidden again even when the deletion fails
    // and the row stays.
    _shownPins.remove(employee.id);
    redraw();
    if (!throughFunction) {
        _app.removeEmployeeLocally(employee);
    } else {
        QPointer<EmployeesScreen> self(this);
        // uid is dereferenced without a test, so throughFunction may be true only for an employee
        // that has one.
        const firestore::Error error = co_await _app.deleteEmployee(*employee.uid);
        // From here on this may be gone. The test has to come before the error is shown, because
        // the toast uses the screen.
        if (!self)
            co_return;
        if (!error.ok()) {
            qWarning().noquote() << "deleteEmployee failed:" << error.toString();
            showToast(this, staff::deleteFailureText(error), ToastStyle::danger());
            co_return;
        }
    }
    // Reached by both paths, and only after success, as a failed call has already returned.
    showToast(this, QStringLiteral("Сотрудник удалён"), ToastStyle::danger(Icons::deleteOutline));
}

// --- Positions ---------------------------------------------------------------------------------

void EmployeesScreen::buildPositions(QVBoxLayout* column)
{
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("positionList"));
    // Rows carry an index instead of a copy. Entries of _positions are only replaced or appended,
    // so an index keeps meaning the same position; deleting or sorting entries would break the
    // rows already built.
    for (int i = 0; i < _positions.size(); ++i) {
        const Position& p = _positions[i];
        auto* row = new TapRow([this, i] { openPositionSheet(i); });
        row->setObjectName(QStringLiteral("positionRow"));
        row->setAccessibleName(p.name);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(14, 12, 14, 12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(elided(p.name, AppTheme::sans({.size = 15, .weight = 600})), 1);
        // The badge only informs: the row still opens the sheet, which receives the fixed flag as
        // part of the position.
        if (p.fixed)
            head->addWidget(new StatusBadge(QStringLiteral("нельзя изменить"), AppTheme::color(AppTheme::muted),
                                            AppTheme::color(AppTheme::tile)));
        texts->addLayout(head);
        auto* perms = elided(staff::permsLabel(p.perms), muted());
        perms->setObjectName(QStringLiteral("positionPerms"));
        texts->addWidget(perms);
        layout->addLayout(texts, 1);
        layout->addWidget(new AppLabel(QStringLiteral("›"), AppTheme::sans({.size = 20, .color = AppTheme::color(AppTheme::faint)})));
        card->addRow(row);
    }
    column->addWidget(card);
}

void EmployeesScreen::openPositionSheet(std::optional<int> index)
{
    std::optional<Position> position;
    // An index outside the list is treated as none. With four positions, index 4 is reset, the
    // sheet opens without a position and its result is appended. Clearing the index matters as
    // much as skipping the lookup, because the save handler uses it later to choose between
    // replacing and appending.
    if (index && *index >= 0 && *index < _positions.size())
        position = _positions[*index];
    else
        index.reset();
    QPointer<EmployeesScreen> self(this);
    PositionSheet::open(this, position, [self, index](const Position& saved) {
        if (!self)
            return;
        if (index)
            self->_positions[*index] = saved;
        else
            self->_positions.append(saved);
        self->redraw();
    });
}

// --- Registers, venues, sessions, integrations -------------------------------------------------

void EmployeesScreen::buildRegisters(QVBoxLayout* column)
{
    const QString venue = _app.cafeInfo.value(QStringLiteral("name")).toString();
    for (const staff::RegisterCard& r : std::as_const(_registers)) {
        QVBoxLayout* inner = nullptr;
        QWidget* content = columnWidget(&inner, 6);
        content->setObjectName(QStringLiteral("registerCard"));
        inner->addWidget(elided(r.name + QStringLiteral(" · ") + venue, AppTheme::sans({.size = 15, .weight = 600})));
        inner->addWidget(new AppLabel(r.type, muted()));
        inner->addSpacing(4);
        inner->addWidget(new staff::DashedDivider);
        inner->addSpacing(2);
        inner->addWidget(staff::kvRow(QStringLiteral("Логин кассы"), r.login));
        // One flag serves all registers, so a tap on any card shows or hides the password line on
        // every one of them.
        auto* toggle = new staff::EmojiIconButton(eye(_registerPasswordShown), [this] {
            _registerPasswordShown = !_registerPasswordShown;
            redraw();
        }, AppTheme::color(AppTheme::tile));
        toggle->setObjectName(QStringLiteral("passwordToggle"));
        toggle->setFixedSize(26, 22);
        inner->addWidget(staff::kvRow(QStringLiteral("Пароль"), staff::registerPasswordText(_registerPasswordShown), toggle));
        inner->addSpacing(6);
        QPointer<EmployeesScreen> self(this);
        // The handler keeps its own copy of the register, as r refers to a list element. The
        // pointer is tested twice because the screen can go away before the tap is handled or
        // while the question is open.
        inner->addWidget(staff::dangerButton(QStringLiteral("Выход"), [self, r] {
            if (!self)
                return;
            staff::confirmSheet(self, staff::registerLogoutTitle(), staff::registerLogoutMessage(r),
                                QStringLiteral("Выйти"), [self] {
                                    if (self)
                                        showToast(self, staff::registerLogoutResult(), ToastStyle::neutral(kPowerIcon));
                                });
        }));
        column->addWidget(cardOf(content));
    }
}

void EmployeesScreen::buildVenues(QVBoxLayout* column)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("venueCard"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new AppLabel(QStringLiteral("🏠"), AppTheme::sans({.size = 22})));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(elided(_app.cafeInfo.value(QStringLiteral("name")).toString(), AppTheme::sans({.size = 15, .weight = 600})));
    const QVariant address = _app.cafeInfo.value(QStringLiteral("address"));
    // The same test as for the venue code: an absent, empty or non-text address falls back to the
    // placeholder text.
    const bool hasAddress = address.typeId() == QMetaType::QString && !address.toString().isEmpty();
    auto* addressLabel = elided(hasAddress ? address.toString() : QStringLiteral("Адрес не указан"), muted());
    addressLabel->setObjectName(QStringLiteral("venueAddress"));
    texts->addWidget(addressLabel);
    row->addLayout(texts, 1);
    row->addWidget(new SecondaryButton(QStringLiteral("Ред."), [this] {
        showToast(this, QStringLiteral("Название и адрес меняются в Настройках → Компания"),
                  ToastStyle::neutral(Icons::edit));
    }));
    column->addWidget(cardOf(content));
}

void EmployeesScreen::buildSessions(QVBoxLayout* column)
{
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("sessionList"));
    for (const staff::Session& s : std::as_const(_sessions)) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("sessionRow"));
        auto* inner = new QVBoxLayout(row);
        inner->setContentsMargins(14, 10, 14, 10);
        inner->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->addWidget(elided(s.user, AppTheme::sans({.size = 14.5, .weight = 600})), 1);
        head->addWidget(new AppLabel(s.when, muted()));
        inner->addLayout(head);
        inner->addWidget(elided(s.device + QStringLiteral(" · ") + s.app + QStringLiteral(" · IP ") + s.ip, muted(12)));
        card->addRow(row);
    }
    column->addWidget(card);
    // Guarded in both handlers below, since the second one runs only when the question is
    // answered.
    QPointer<EmployeesScreen> self(this);
    auto* endAll = staff::dangerButton(QStringLiteral("Завершить все сессии"), [self] {
        if (!self)
            return;
        staff::confirmSheet(self, QStringLiteral("Завершить все сессии?"),
                            QStringLiteral("Все устройства, кроме текущего, будут разлогинены."),
                            QStringLiteral("Завершить все"), [self] {
                                if (!self)
                                    return;
                                // The returned text is kept for the toast. The redraw is needed
                                // because the card on the page was built from the list as it was
                                // before this call.
                                const QString said = staff::endOtherSessions(self->_sessions);
                                self->redraw();
                                showToast(self, said, ToastStyle::neutral(Icons::lock));
                            });
    }, 46);
    endAll->setObjectName(QStringLiteral("endAllSessions"));
    column->addWidget(endAll);
}

void EmployeesScreen::buildIntegrations(QVBoxLayout* column)
{
    QVBoxLayout* notice = nullptr;
    QWidget* noticeContent = columnWidget(&notice, 6);
    notice->addWidget(new AppLabel(QStringLiteral("Ключи доступа интеграций"), AppTheme::sans({.size = 15, .weight = 600})));
    auto* text = new AppLabel(
        QStringLiteral("API-токены дают внешним приложениям доступ к меню, чекам и складу. Храните их в секрете."),
        muted(13));
    text->setWordWrap(true);
    notice->addWidget(text);
    notice->addWidget(new TextButton(QStringLiteral("Документация →"), [this] {
        showToast(this, QStringLiteral("Документация API — ") + kDocsHost,
                  ToastStyle{AppTheme::color(AppTheme::tile), QColor::fromRgba(0xFF5B8DEF), kBookIcon});
    }), 0, Qt::AlignLeft);
    column->addWidget(cardOf(noticeContent));

    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("tokenList"));
    // Gives the card one row of text, so that an empty list does not look like a blank card.
    if (_tokens.isEmpty()) {
        auto* none = new AppLabel(QStringLiteral("Токенов пока нет"), muted(13));
        none->setContentsMargins(16, 16, 16, 16);
        card->addRow(none);
    }
    for (const staff::Token& t : std::as_const(_tokens)) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("tokenRow"));
        auto* inner = new QVBoxLayout(row);
        inner->setContentsMargins(14, 10, 10, 10);
        inner->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->addWidget(elided(t.name, AppTheme::sans({.size = 14.5, .weight = 600})), 1);
        head->addWidget(new AppLabel(t.date, muted()));
        inner->addLayout(head);
        auto* second = new QHBoxLayout;
        second->setSpacing(6);
        second->addWidget(elided(t.owner, muted()), 1);
        // Tokens start masked, a newly created one included, since an id enters _shownTokens only
        // through the eye button.
        const bool shown = _shownTokens.contains(t.id);
        QFont mono(QStringLiteral("monospace"));
        // Families are tried in order, so Courier serves where the system knows no family called
        // "monospace".
        mono.setFamilies({QStringLiteral("monospace"), QStringLiteral("Courier")});
        mono.setPointSizeF(11.5);
        // The label receives the real value only while it is revealed; otherwise it holds just the
        // mask text.
        auto* value = elided(shown ? t.value : staff::maskedToken(), {mono, AppTheme::color(AppTheme::ink)});
        value->setObjectName(QStringLiteral("tokenValue"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        second->addWidget(value, 1);
        // Captures the id by value, because t refers to an element of _tokens and appending a
        // token can move the elements.
        auto* toggle = new staff::EmojiIconButton(eye(shown), [this, id = t.id] {
            if (!_shownTokens.remove(id))
                _shownTokens.insert(id);
            redraw();
        }, AppTheme::color(AppTheme::tile));
        toggle->setObjectName(QStringLiteral("tokenToggle"));
        toggle->setFixedSize(26, 22);
        second->addWidget(toggle);
        inner->addLayout(second);
        card->addRow(row);
    }
    column->addWidget(card);

    auto* create = new PrimaryButton(QStringLiteral("🔑 Создать токен"), [this] {
        // Worked out at the tap and not when the page is built, so it reflects the employees and
        // the signed-in user of that moment.
        const QString owner = staff::venueOwnerName(_app.employees, _app.currentUser().name);
        // newToken() gets the list as it stands before the new entry is added, and the time from
        // AppState instead of reading the clock here.
        _tokens.append(staff::newToken(_tokens, owner, _app.now()));
        redraw();
        showToast(this, QStringLiteral("Токен создан — скопируйте его значение"), ToastStyle::accent(kKeyIcon));
    });
    create->setObjectName(QStringLiteral("createToken"));
    create->setFullWidth(true);
    column->addWidget(create);
}
