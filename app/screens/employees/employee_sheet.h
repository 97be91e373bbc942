#pragma once

// The employee sheet of the staff screen: a new staff member gets a sign-in account through the
// staff function (and shows up through the employees listener); an existing one gets its profile
// and PIN updated in place. The login of an existing employee is shown read-only.

#include "app/models.h"

#include <QStringList>
#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>

class AppState;
class PrimaryButton;
class QAbstractButton;
class Dropdown;

namespace staff {
class SheetField;
}

class EmployeeSheet : public QWidget {
    Q_OBJECT
public:
    // `employee`: the record to edit, none for a new employee; `positionNames`: the role choices.
    EmployeeSheet(AppState& app, std::optional<Employee> employee, const QStringList& positionNames,
                  QWidget* parent = nullptr);

    // Opens the sheet over `context`.
    static EmployeeSheet* open(QWidget* context, AppState& app, const std::optional<Employee>& employee,
                               const QStringList& positionNames);

    staff::SheetField* nameField() const { return name_; }
    staff::SheetField* phoneField() const { return phone_; }
    staff::SheetField* loginField() const { return login_; }
    staff::SheetField* passwordField() const { return password_; }
    staff::SheetField* pinField() const { return pin_; }
    Dropdown* roleBox() const { return roleBox_; }
    PrimaryButton* saveButton() const { return save_; }
    bool isCreating() const { return creating_; }

    // "Сохранить".
    void save();

private:
    void saveExisting(const QString& name, const QString& pin, int pinCheck);
    QCoro::Task<void> create(QString name, QString pin);
    void setCreating(bool creating);

    AppState& app_;
    std::optional<Employee> employee_;
    QString role_;
    bool creating_ = false;
    staff::SheetField* name_;
    staff::SheetField* phone_;
    staff::SheetField* login_;
    staff::SheetField* password_;
    staff::SheetField* pin_;
    Dropdown* roleBox_;
    QAbstractButton* venueCheck_;
    PrimaryButton* save_;
};
