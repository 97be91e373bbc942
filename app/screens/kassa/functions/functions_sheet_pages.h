#pragma once

// The page that stands for a management screen the functions sheet opens until that screen is
// built: its title and a back control that leaves the page, on the page background.

#include <QWidget>

class FunctionsSheetPage : public QWidget {
    Q_OBJECT
public:
    // `backLabel` follows "‹" on the back control (empty: "‹" alone).
    FunctionsSheetPage(const QString& title, const QString& backLabel, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
