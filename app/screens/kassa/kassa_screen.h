#pragma once

#include <QWidget>

class AppLabel;
class AppState;
class LabeledField;
class QStackedLayout;

// The register's root page, shown by the start-up gate while a venue is bound. For now it names
// the venue and the signed-in cashier and offers locking and signing out; a locked register is
// opened again with a cashier's PIN.
class KassaScreen : public QWidget {
    Q_OBJECT
public:
    explicit KassaScreen(AppState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void unlock();

    AppState& state_;
    AppLabel* venue_ = nullptr;
    AppLabel* cashier_ = nullptr;
    QWidget* unlocked_ = nullptr;
    QWidget* locked_ = nullptr;
    LabeledField* pin_ = nullptr;
};
