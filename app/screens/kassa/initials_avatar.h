#pragma once

// A person's initials on a round tile (clients in the debtors list and the client picker).

#include <QWidget>

class InitialsAvatar : public QWidget {
    Q_OBJECT
public:
    explicit InitialsAvatar(const QString& initials, int size = 40, QWidget* parent = nullptr);
    QString initials() const { return _initials; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _initials;
};
