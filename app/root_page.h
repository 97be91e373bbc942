#pragma once

#include <QWidget>

// The application's first page until the start-up gate takes its place.
class RootPage : public QWidget {
    Q_OBJECT
public:
    explicit RootPage(QWidget* parent = nullptr);
};
