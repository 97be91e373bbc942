#pragma once

// The UI kit every screen is built from: labels, the card, the buttons, the status pill, the
// empty-state placeholder, the captioned text field and the product picture. Text that comes
// from outside (names, server messages) is always shown as plain text.

#include "app/theme.h"
#include "app/widgets/icons.h"
#include "app/widgets/input_formatter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QTimer;
class QVBoxLayout;
class QValidator;

// A label that never interprets markup, drawn in a text style.
class AppLabel : public QLabel {
    Q_OBJECT
public:
    explicit AppLabel(const QString& text = {}, const TextStyle& style = AppTheme::sans(),
                      QWidget* parent = nullptr);
    void setTextStyle(const TextStyle& style);
};

// A label showing one Material icon (see icons.h).
class IconLabel : public QLabel {
    Q_OBJECT
public:
    IconLabel(Icons::Icon icon, int size, QColor color, QWidget* parent = nullptr);
    void setIcon(Icons::Icon icon);
    void setColor(QColor color);

private:
    QColor color_;
};

// A white card with a thin border, corner radius 16 and a soft shadow. With a tap action the
// whole card is one button.
class AppCard : public QWidget {
    Q_OBJECT
public:
    explicit AppCard(QWidget* child = nullptr, const QMargins& padding = QMargins(16, 16, 16, 16),
                     QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    void setPadding(const QMargins& padding);
    void setOnTap(std::function<void()> onTap);
    // Invalid: the line colour.
    void setBorderColor(QColor color);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QVBoxLayout* layout_;
    QWidget* child_ = nullptr;
    QMargins padding_;
    QColor borderColor_;
    std::function<void()> onTap_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// Common ground of the kit's buttons: a tap action (none means disabled) and an optional icon.
class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    void setOnTap(std::function<void()> onTap);
    bool hasAction() const { return static_cast<bool>(onTap_); }
    void setIconCode(Icons::Icon icon);
    Icons::Icon iconCode() const { return icon_; }
    // Full width: the button takes the width of its layout cell; otherwise its content's.
    void setFullWidth(bool fullWidth);
    bool isFullWidth() const { return fullWidth_; }

protected:
    KitButton(const QString& label, std::function<void()> onTap, QWidget* parent);
    virtual void updateEnabled();
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    std::function<void()> onTap_;
    Icons::Icon icon_ = Icons::none;
    bool fullWidth_ = false;
    bool hovered_ = false;
};

// A filled button 48 px high. While loading it shows a white spinner instead of its content,
// is drawn at 75 % and cannot be pressed.
class PrimaryButton : public KitButton {
    Q_OBJECT
public:
    explicit PrimaryButton(const QString& label, std::function<void()> onTap = {},
                           QWidget* parent = nullptr);

    void setColor(QColor color);
    QColor color() const { return color_; }
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    // The fill drawn now: the colour, at 40 % when disabled and at 75 % while loading.
    QColor currentFill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateEnabled() override;

private:
    QColor color_ = AppTheme::color(AppTheme::accent);
    bool loading_ = false;
    QTimer* spinTimer_;
    int spinAngle_ = 0;
};

// An outlined white button 44 px high with ink text.
class SecondaryButton : public KitButton {
    Q_OBJECT
public:
    explicit SecondaryButton(const QString& label, std::function<void()> onTap = {},
                             QWidget* parent = nullptr);
    // The label's colour (the danger colour of a delete action); invalid: the ink.
    void setTextColor(QColor color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor textColor_;
};

// A flat text button for dialog actions and links, in the accent colour unless told otherwise.
class TextButton : public KitButton {
    Q_OBJECT
public:
    explicit TextButton(const QString& label, std::function<void()> onTap = {},
                        QColor color = AppTheme::color(AppTheme::accent), QWidget* parent = nullptr);
    void setColor(QColor color);
    void setBold(bool bold);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    bool bold_ = false;
};

// A round icon-only button (40 × 40, icon 24), as the close button of sheets.
class IconButton : public KitButton {
    Q_OBJECT
public:
    IconButton(Icons::Icon icon, std::function<void()> onTap = {},
               QColor color = AppTheme::color(AppTheme::muted), QWidget* parent = nullptr);
    void setColor(QColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// A pill with a short label: 10 × 4 px inner spacing, sans 12 semibold.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    StatusBadge(const QString& label, QColor foreground, QColor background, QWidget* parent = nullptr);
    static StatusBadge* success(const QString& label, QWidget* parent = nullptr);
    static StatusBadge* danger(const QString& label, QWidget* parent = nullptr);
    static StatusBadge* warning(const QString& label, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString& label);
    QColor foreground() const { return foreground_; }
    QColor background() const { return background_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The size and the drawing of such a pill, for lists that paint their rows themselves.
    static QSize sizeFor(const QString& label);
    static void paint(QPainter& painter, const QRect& rect, const QString& label, QColor foreground, QColor background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QColor foreground_;
    QColor background_;
};

// A centred placeholder for an empty list: emoji, title, subtitle and an optional action.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& emoji, const QString& title, const QString& subtitle,
               const QString& actionLabel = {}, std::function<void()> action = {},
               QWidget* parent = nullptr);
    PrimaryButton* actionButton() const { return actionButton_; }

private:
    PrimaryButton* actionButton_ = nullptr;
};

enum class LabeledFieldKeyboard { Default, Text, Multiline, Number, Decimal, Phone, Email };

// Options of LabeledField, in the order designated initialisers must name them.
struct LabeledFieldOptions {
    QString hint{};
    LabeledFieldKeyboard keyboard = LabeledFieldKeyboard::Default;
    int maxLines = 1;
    // Hides the text with "•"; the field then has one line whatever maxLines says.
    bool obscure = false;
    QVector<InputFormatter> formatters{};
    // Checked before formatters; the field takes ownership.
    QValidator* validator = nullptr;
    // Placed at the end inside the field; the field takes ownership.
    QWidget* suffix = nullptr;
};


// A caption above a text field: white, rounded 12, 1 px border that turns into a 2 px accent
// border while focused, with an optional widget (an eye button, a unit) at its end.
class LabeledField : public QWidget {
    Q_OBJECT
public:
    using Keyboard = LabeledFieldKeyboard;
    using Options = LabeledFieldOptions;

    explicit LabeledField(const QString& caption, const Options& options = {}, QWidget* parent = nullptr);
    LabeledField(const QString& caption, const QString& hint, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setObscure(bool obscure);
    bool isObscure() const { return obscure_; }
    void setSuffix(QWidget* suffix);
    void setFocusToField();

    // The one-line editor, or null when the field has several lines.
    QLineEdit* lineEdit() const { return lineEdit_; }
    // The multi-line editor, or null when the field has one line.
    QPlainTextEdit* textEdit() const { return textEdit_; }
    QLabel* caption() const { return caption_; }
    bool isFocusedStyle() const { return focused_; }

signals:
    void textChanged(const QString& text);
    // Enter in a one-line field.
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEditor();
    void applyFormatters();
    void updateFrame();

    Options options_;
    bool obscure_ = false;
    QLabel* caption_ = nullptr;
    QWidget* frame_ = nullptr;
    QLineEdit* lineEdit_ = nullptr;
    QPlainTextEdit* textEdit_ = nullptr;
    QWidget* suffix_ = nullptr;
    bool focused_ = false;
    TextEditValue lastValue_;
    bool formatting_ = false;
};

// A product's picture in a square: the emoji on a tile when there is no picture, a picture from
// a local file, or one loaded from an http(s) address; the emoji stays when loading fails.
class ProductThumb : public QWidget {
    Q_OBJECT
public:
    ProductThumb(const QString& imagePath, const QString& emoji, int size = 48, qreal radius = 12,
                 QWidget* parent = nullptr);

    enum class Shows { Emoji, Picture, Loading };
    Shows shows() const { return shows_; }
    void setImage(const QString& imagePath, const QString& emoji);
    QSize sizeHint() const override { return QSize(size_, size_); }

signals:
    // The network picture arrived or failed (tests and lists that re-layout).
    void pictureSettled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintEmojiBox(QPainter& painter);

    QString imagePath_;
    QString emoji_;
    int size_;
    qreal radius_;
    QPixmap picture_;
    Shows shows_ = Shows::Emoji;
    quint64 request_ = 0;
};

// Draws the emoji box of a product: a tile-coloured rounded square with the emoji centred at half
// the size. Shared by ProductThumb and the fallbacks of localImage.
QPixmap emojiBoxPixmap(const QString& emoji, int size, qreal radius, qreal devicePixelRatio = 1.0);

// Wraps a widget into a horizontal row that centres it, for buttons that are not full width.
QWidget* centeredRow(QWidget* child, QWidget* parent = nullptr);
