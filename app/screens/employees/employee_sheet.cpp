/*
 * Collects the fields of one employee and saves them along one of two paths, chosen by whether the
 * sheet was built with a record. A save checks the name, the PIN and the role change in that order
 * and stops at the first refusal. An existing record is then updated in one synchronous call and
 * the sheet closes. A new one goes through a coroutine that keeps the sheet open, with its button
 * off, until the answer arrives. role_ carries the dropdown choice to both paths; the other values
 * are read from the fields at save time.
 */
#include "app/screens/employees/employee_sheet.h"

#include "app/screens/employees/staff_rules.h"
#include "app/screens/employees/staff_widgets.h"
#include "app/data/repository.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QAbstractButton>
#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using staff::PinCheck;
using staff::SheetField;

EmployeeSheet::EmployeeSheet(AppState& app, std::optional<Employee> employee, const QStringList& positionNames,
                             QWidget* parent)
    : QWidget(parent), app_(app), employee_(std::move(employee))
{
    setObjectName(QStringLiteral("employeeSheet"));
    const bool isNew = !employee_;
    // Has to be set before the dropdown is built, which takes it as its selected value; a save
    // with the dropdown untouched uses this role.
    role_ = isNew ? QStringLiteral("Официант") : employee_->role;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    name_ = new SheetField(QStringLiteral("Имя"), isNew ? QString() : employee_->name);
    phone_ = new SheetField(QStringLiteral("Телефон"), isNew ? QString() : employee_->phone);
    // The sign-in account keeps the login it was made with, so an existing login is read-only.
    login_ = new SheetField(QStringLiteral("Логин"), isNew ? QString() : employee_->login.value_or(QString()),
                            {.enabled = isNew});
    // Only create() reads the password, so the field is off for an existing employee.
    password_ = new SheetField(QStringLiteral("Пароль"), QString(), {.enabled = isNew, .masked = true});
    // A stored PIN is never shown: the field starts empty, and left empty it keeps the PIN.
    pin_ = new SheetField(QStringLiteral("PIN"), QString(), {.masked = true, .digitsOnly = true, .maxLength = 4});
    connect(name_, &SheetField::textEdited, this, [this] { name_->setErrored(false); });
    connect(pin_, &SheetField::textEdited, this, [this] { pin_->setErrored(false); });
    for (QWidget* field : {name_, phone_, login_, password_, pin_})
        column->addWidget(field);

    column->addWidget(formFieldCaption(QStringLiteral("Должность")));
    // The choices are built once, here. save() checks the picked role again, against the user and
    // employees of that moment.
    const bool actorIsOwner = app_.currentUser().role == staff::ownerRole();
    roleBox_ = new Dropdown(staff::roleOptions(positionNames, role_, actorIsOwner), role_,
                            [this](const QString& picked) { role_ = picked; });
    roleBox_->setObjectName(QStringLiteral("roleBox"));
    column->addWidget(roleBox_);
    column->addSpacing(12);
    // Shown and flipped only; the employee belongs to the bound venue whatever it says.
    venueCheck_ = staff::checkRow(true, QStringLiteral("Заведение"), [this] { venueCheck_->update(); });
    column->addWidget(venueCheck_);
    column->addSpacing(16);
    save_ = new PrimaryButton(QStringLiteral("Сохранить"), [this] { save(); });
    save_->setObjectName(QStringLiteral("saveEmployee"));
    save_->setFullWidth(true);
    column->addWidget(save_);
}

EmployeeSheet* EmployeeSheet::open(QWidget* context, AppState& app, const std::optional<Employee>& employee,
                                   const QStringList& positionNames)
{
    auto* sheet = new EmployeeSheet(app, employee, positionNames);
    showAppSheet(context, employee ? QStringLiteral("Сотрудник") : QStringLiteral("Новый сотрудник"), sheet);
    return sheet;
}

void EmployeeSheet::save()
{
    // save() is public, so the disabled button alone would not stop a second call while an account
    // is being made.
    if (creating_)
        return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        name_->setErrored(true);
        return;
    }
    const QString pin = pin_->text();
    const PinCheck pinCheck = staff::checkPin(pin, employee_, app_.employees);
    if (pinCheck == PinCheck::Invalid) {
        pin_->setErrored(true);
        showToast(this, QStringLiteral("PIN — 4 цифры, уникальный для каждого"), ToastStyle::warning());
        return;
    }
    if (const auto refusal = staff::roleChangeRefusal(employee_, role_, app_.currentUser(), app_.employees)) {
        showToast(this, *refusal, ToastStyle::warning());
        return;
    }
    if (employee_)
        saveExisting(name, pin, int(pinCheck));
    else
        create(name, pin);
}

void EmployeeSheet::saveExisting(const QString& name, const QString& pin, int pinCheck)
{
    // The header declares the check result as int, so it is cast back here; pass only values that
    // came from a PinCheck.
    const Employee edited =
        staff::editedEmployee(*employee_, name, phone_->text().trimmed(), role_, pin, PinCheck(pinCheck));
    // False is taken to mean that the record went away while the sheet was open, so there is
    // nothing left to edit.
    if (!app_.updateEmployeeProfile(edited)) {
        showToast(this, QStringLiteral("Сотрудник уже удалён"), ToastStyle::danger());
        ModalRoute::closeFrom(this);
        return;
    }
    // Taken before closing, because the toast needs a widget that outlasts the sheet.
    QWidget* window = this->window();
    ModalRoute::closeFrom(this);
    showToast(window, QStringLiteral("Сотрудник сохранён"));
}

// Both strings are taken by value: save() returns at the first suspension and its locals are gone
// by the time this resumes.
QCoro::Task<void> EmployeeSheet::create(QString name, QString pin)
{
    const QString login = login_->text().trimmed();
    const QString password = password_->text();
    // The login is trimmed but the password is not, so spaces count: five characters are refused,
    // six pass.
    if (login.isEmpty() || password.size() < 6) {
        showToast(this, QStringLiteral("Укажите логин и пароль (мин. 6 символов)"), ToastStyle::warning());
        co_return;
    }
    if (!app_.repo().isBound()) {
        // Without a venue there is nowhere to make the account: say so instead of a false success.
        showToast(this, QStringLiteral("Заведение не подключено — сотрудник не создан"), ToastStyle::danger());
        co_return;
    }
    // The sheet can be destroyed during the wait. After resuming, no member may be touched until
    // this pointer has been tested.
    QPointer<EmployeeSheet> self(this);
    setCreating(true);
    const firestore::Error error =
        co_await app_.createEmployee(login, name, password, phone_->text().trimmed(), pin, role_);
    if (!self)
        co_return;
    // Comes before the error test, so that after a failure the button works again and the typed
    // fields can be sent once more.
    setCreating(false);
    if (!error.ok()) {
        qWarning().noquote() << "createEmployee failed:" << error.toString();
        showToast(this, staff::createFailureText(error, role_), ToastStyle::danger());
        co_return;
    }
    QWidget* window = this->window();
    ModalRoute::closeFrom(this);
    showToast(window, QStringLiteral("Сотрудник создан"));
}

void EmployeeSheet::setCreating(bool creating)
{
    // One tap makes one account: the button stays off until the call has answered.
    creating_ = creating;
    save_->setLoading(creating);
    save_->setEnabled(!creating);
}
