#pragma once

// The staff screen: employees with their sign-in accounts and PINs, job positions, registers,
// venues, sessions and integration tokens, one tab at a time under a row of chips. Only the
// employees tab works on stored data; the other lists live while the screen is open.

#include "app/models.h"
#include "app/screens/employees/staff_access_rules.h"
#include "app/screens/employees/staff_rules.h"

#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppState;
class RedrawingContent;

class EmployeesScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeesScreen(AppState& app, QWidget* parent = nullptr);

    QString tab() const { return _tab; }
    void setTab(const QString& key);
    RedrawingContent* body() const { return _body; }

    const QList<staff::Position>& positions() const { return _positions; }
    const QList<staff::RegisterCard>& registers() const { return _registers; }
    const QList<staff::Session>& sessions() const { return _sessions; }
    const QList<staff::Token>& tokens() const { return _tokens; }

    // The "＋" of the tab.
    void onAdd();
    void openEmployeeSheet(const std::optional<Employee>& employee);
    void deleteEmployee(const Employee& employee);
    void openPositionSheet(std::optional<int> index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build(class QVBoxLayout* column);
    QWidget* topRow();
    void buildEmployees(QVBoxLayout* column);
    QWidget* employeeRow(const Employee& employee);
    void buildPositions(QVBoxLayout* column);
    void buildRegisters(QVBoxLayout* column);
    void buildVenues(QVBoxLayout* column);
    void buildSessions(QVBoxLayout* column);
    void buildIntegrations(QVBoxLayout* column);
    QCoro::Task<void> removeEmployee(Employee employee, bool throughFunction);
    void redraw();

    AppState& _app;
    QString _tab = QStringLiteral("emp");
    QSet<qint64> _shownPins;
    QSet<QString> _shownTokens;
    bool _registerPasswordShown = false;
    QList<staff::Position> _positions;
    QList<staff::RegisterCard> _registers;
    QList<staff::Session> _sessions;
    QList<staff::Token> _tokens;
    RedrawingContent* _body;
};
