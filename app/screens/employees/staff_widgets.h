#pragma once

// Small pieces the staff screen's tabs and sheets share: the captioned one-line input with an error
// border, the emoji tap target, the dashed rule, the confirmation sheet, and the key-value, check,
// radio and light-red button rows.

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace staff {

struct SheetFieldOptions {
    bool enabled = true;
    bool masked = false;
    bool digitsOnly = false;
    int maxLength = 0;  // 0: no limit
    QString suffixText{};
};

// A caption (upper case) above a one-line input; an errored input has a red border.
class SheetField : public QWidget {
    Q_OBJECT
public:
    SheetField(const QString& caption, const QString& text, const SheetFieldOptions& options = {},
               QWidget* parent = nullptr);
    QString text() const;
    void setErrored(bool errored);
    bool isErrored() const { return errored_; }
    QLineEdit* lineEdit() const { return edit_; }

signals:
    void textEdited(const QString& text);

private:
    void restyle();

    QLineEdit* edit_;
    bool errored_ = false;
};

// A small square showing an emoji; tinted with `activeColor` while pressed.
class EmojiIconButton : public QAbstractButton {
    Q_OBJECT
public:
    EmojiIconButton(const QString& emoji, std::function<void()> onTap, QColor activeColor, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor activeColor_;
};

// A rule of 4×1 dashes, one per 7 px of width, spread evenly from edge to edge.
class DashedDivider : public QWidget {
public:
    explicit DashedDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A sheet with the title, the message, a red confirm button and "Отмена". Confirming closes the
// sheet first and then runs `action`.
void confirmSheet(QWidget* context, const QString& title, const QString& message, const QString& confirmLabel,
                  std::function<void()> action);

// A label at the left and a value at the right.
QWidget* kvRow(const QString& label, const QString& value, QWidget* trailing = nullptr);
// A full-width light-red button with a red label.
QAbstractButton* dangerButton(const QString& label, std::function<void()> action, int height = 40);
// A check box and its label; a tap flips the box (isChecked) and runs `onTap`.
QAbstractButton* checkRow(bool on, const QString& label, std::function<void()> onTap);
// A radio circle and its label; tapping the row runs `onTap` (the owner redraws the group).
QAbstractButton* radioRow(bool selected, const QString& label, std::function<void()> onTap);

}  // namespace staff
