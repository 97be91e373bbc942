#pragma once

// The sheet "Добавить транзакцию": an expense, an income or a transfer between two accounts. It
// keeps its own choices from opening to closing (the account names as they were at opening) and
// draws itself again after each choice; a refused save keeps it open with the reason in a toast.

#include "app/screens/finance/finance_bookings.h"

#include <QStringList>
#include <QWidget>

class AppState;
class QLineEdit;
class RedrawingContent;
class LabeledField;

class TransactionSheet : public QWidget {
    Q_OBJECT
public:
    explicit TransactionSheet(AppState& app, QWidget* parent = nullptr);

    const finance::TxDraft& draft() const { return _draft; }
    bool amountFlagged() const { return _amountFlagged; }
    void setType(const QString& type);
    QLineEdit* amountEdit() const { return _amount; }
    LabeledField* commentField() const { return _comment; }
    void save();

private:
    void build(class QVBoxLayout* column);
    void restyleAmount();

    AppState& _app;
    finance::TxDraft _draft;
    QStringList _accountNames;
    bool _amountFlagged = false;
    RedrawingContent* _content;
    QLineEdit* _amount = nullptr;
    LabeledField* _comment = nullptr;
};
