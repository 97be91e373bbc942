#pragma once

#include <QWidget>

// What the start-up gate shows while the previous sign-in is being restored: the product tile
// and name, a small spinner and "Восстановление сессии…".
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The product's tile: its initial on the accent colour (the splash and the login header).
QWidget* productTile(int size, QWidget* parent);
