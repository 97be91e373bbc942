#pragma once

// The grey grip at the top of a bottom sheet: a bar of the given size with fully rounded ends.

#include <QWidget>

class GrabHandle : public QWidget {
    Q_OBJECT
public:
    GrabHandle(QSize size, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
