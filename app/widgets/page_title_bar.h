#pragma once

// The title bar of a back-office page: at the left a back link ("‹", or "‹" and a label such as
// "Ещё") in the accent text colour that closes the page, the title (centred, or after the back
// link) and optional widgets at the right (a bell, an action).

#include <QString>
#include <QWidget>

class AppLabel;
class QAbstractButton;
class QHBoxLayout;
class TextButton;

struct PageTitleBarOptions {
    QString backLabel{};   // follows "‹"; empty: "‹" alone
    bool centredTitle = true;
    int height = 52;
    qreal titleSize = 17;
};

class PageTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit PageTitleBar(const QString& title, const PageTitleBarOptions& options = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Adds a widget at the right end.
    void addTrailing(QWidget* widget);
    QAbstractButton* backLink() const;

    // Closes the page the widget is on; false when it is the only page.
    static bool closePageOf(QWidget* inside);

private:
    AppLabel* title_;
    TextButton* back_;
    QHBoxLayout* trailing_;
};
