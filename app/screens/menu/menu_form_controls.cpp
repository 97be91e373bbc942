/*
 * Builds the input widgets of the menu's sheets and runs the choosing and uploading of a cover
 * picture. The widgets hold no form data: each is created from the current value and reports a
 * change through the callback it was given. Picture picking runs in two stages, first the file
 * dialog in pickImage, then a coroutine that reads and uploads the file. The sheet may close
 * during either, so both stages hold it through a QPointer and check that before touching it.
 */
#include "app/screens/menu/menu_form_controls.h"

#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/widgets/chips.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"
#include "platform/file_dialog.h"

#include <QAbstractButton>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

QLineEdit* formInput(const QString& text, std::function<void(const QString&)> onChanged,
                     const FormInputOptions& options)
{
    auto* edit = new QLineEdit(text);
    edit->setPlaceholderText(options.hint);
    edit->setFixedHeight(options.height);
    if (options.numeric)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (options.alignRight)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setStyleSheet(options.accent
                            ? QStringLiteral("QLineEdit { background: #F6E9E2; border: 1.5px solid #D97757;"
                                             " border-radius: 12px; padding: 0 10px; font-size: 14px; font-weight: 700; }")
                            : QStringLiteral("QLineEdit { background: white; border: 1px solid #E3E0D5;"
                                             " border-radius: 12px; padding: 0 10px; font-size: 14px; }"
                                             "QLineEdit:focus { border: 2px solid #D97757; }"));
    // textEdited fires for the user's edits but not for setText, so filling the field from code
    // doesn't call back into the form. An empty callback is left unconnected, since calling it
    // would throw.
    if (onChanged)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [onChanged](const QString& t) { onChanged(t); });
    return edit;
}

QWidget* workshopChips(const QString& selected, std::function<void(const QString&)> onPick)
{
    return new ChipGroup({.labels = kWorkshopChoices, .selected = selected, .onPick = std::move(onPick)},
                         wrappingChipLook());
}

namespace {

// A row that paints a marker at its left and takes a tap anywhere.
class MarkerRow : public QAbstractButton {
public:
    // The marker state is fixed at construction and a tap doesn't alter it; a changed choice shows
    // only in a newly built row.
    MarkerRow(bool round, bool on, const QString& text, const QString& secondary)
        : round_(round), on_(on), secondary_(secondary)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(34);
    }
    QSize sizeHint() const override { return QSize(200, 34); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In the 34 px row the 20 px box starts 7 px down. The 1 px left inset leaves room for the
        // outline, which straddles the edge.
        const QRectF box(1, (height() - 20) / 2.0, 20, 20);
        const QColor accent = AppTheme::color(AppTheme::accent);
        p.setPen(QPen(on_ ? accent : AppTheme::color(AppTheme::border), 1.5));
        // A chosen radio marker keeps its white middle, so the dot drawn later stands out; a
        // checked box is filled to carry a white tick.
        p.setBrush(on_ && !round_ ? accent : QColor(Qt::white));
        if (round_) {
            p.drawEllipse(box);
            if (on_) {
                p.setPen(Qt::NoPen);
                p.setBrush(accent);
                p.drawEllipse(box.center(), 5, 5);
            }
        } else {
            p.drawRoundedRect(box, 5, 5);
            if (on_) {
                p.setPen(Qt::white);
                p.setFont(AppTheme::sansFont(12, 700));
                p.drawText(box, Qt::AlignCenter, QStringLiteral("✓"));
            }
        }
        const QFont main = AppTheme::sansFont(14, round_ ? 600 : 500);
        p.setFont(main);
        p.setPen(AppTheme::color(AppTheme::ink));
        const int x = 32;
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (!secondary_.isEmpty()) {
            // The addition starts where the main text ends, so the width must be measured in the
            // font that text was drawn with, including the separating space.
            const int after = x + QFontMetrics(main).horizontalAdvance(text() + QLatin1Char(' '));
            p.setFont(AppTheme::sansFont(13, 400));
            p.setPen(AppTheme::color(AppTheme::faint));
            p.drawText(QRect(after, 0, width() - after, height()), Qt::AlignVCenter | Qt::AlignLeft, secondary_);
        }
    }

private:
    bool round_;
    bool on_;
    QString secondary_;
};

}  // namespace

QWidget* radioRow(const QString& text, bool selected, std::function<void()> onTap)
{
    auto* row = new MarkerRow(true, selected, text, {});
    // The row is also the connection's context, so the callback is released with it.
    QObject::connect(row, &QAbstractButton::clicked, row, [onTap] { onTap(); });
    return row;
}

QWidget* checkRow(const QString& text, const QString& secondary, bool checked, std::function<void()> onTap)
{
    auto* row = new MarkerRow(false, checked, text, secondary);
    QObject::connect(row, &QAbstractButton::clicked, row, [onTap] { onTap(); });
    return row;
}

const QStringList& coverEmojis()
{
    // Built once and kept for the program's life, which lets callers hold the returned reference.
    static const QStringList kEmojis = {"🍛", "🍜", "🍲", "🥟", "🍢", "🍗", "🥗", "🫓",
                                        "🥧", "🫖", "☕", "🥤", "💧", "🍰", "🧃", "🍽️"};
    return kEmojis;
}

QWidget* emojiGrid(const QString& selected, std::function<void(const QString&)> onPick)
{
    auto* grid = new QWidget;
    auto* l = new QGridLayout(grid);
    l->setContentsMargins(0, 6, 0, 0);
    l->setSpacing(6);
    for (int i = 0; i < coverEmojis().size(); ++i) {
        const QString emoji = coverEmojis().at(i);
        auto* tile = new Chip(emoji, false, ChipLook{.height = 40, .horizontalPadding = 0, .fontSize = 18});
        tile->setAccessibleName(emoji);
        // Tiles widen evenly with the sheet but don't shrink below 36 px.
        tile->setMinimumWidth(36);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const bool on = emoji == selected;
        tile->setStyleSheet(QString());
        if (on)
            tile->setSelected(true);
        QObject::connect(tile, &QAbstractButton::clicked, tile, [onPick, emoji] { onPick(emoji); });
        // Division gives the row and remainder the column: index 10 lands in row 1, column 2.
        l->addWidget(tile, i / 8, i % 8);
    }
    return grid;
}

QWidget* photoPicker(const QString& imagePath, const QString& emoji, std::function<void()> onUpload,
                     std::function<void()> onDelete)
{
    auto* block = new QWidget;
    auto* l = new QHBoxLayout(block);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    l->addWidget(new ProductThumb(imagePath, emoji, 58, 14));
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    // An empty path means there is no photo yet: the button then offers uploading rather than
    // replacing, and the delete button is left out.
    auto* upload = new SecondaryButton(imagePath.isEmpty() ? QStringLiteral("📷 Загрузить фото")
                                                           : QStringLiteral("📷 Заменить фото"),
                                       std::move(onUpload));
    right->addWidget(upload);
    if (!imagePath.isEmpty())
        right->addWidget(new TextButton(QStringLiteral("Удалить фото"), std::move(onDelete),
                                        AppTheme::color(AppTheme::danger)),
                         0, Qt::AlignLeft);
    l->addLayout(right, 1);
    return block;
}

namespace {

// The path, callback and guard are taken by value because the coroutine outlives the call that
// started it; references would dangle after the first suspension. AppState is a plain pointer and
// must outlive the upload.
QCoro::Task<void> uploadPicked(QPointer<QWidget> sheet, AppState* app, QString path,
                               std::function<void(const QString&)> onPicked)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (sheet)
            showToast(sheet, QStringLiteral("Не удалось загрузить фото"), ToastStyle::danger());
        co_return;
    }
    // The whole file is in memory before the wait, so the upload doesn't depend on the file
    // staying in place.
    const QByteArray bytes = file.readAll();
    std::optional<QString> address;
    // With no venue bound nothing is sent and the address stays empty, which leads to the same
    // local fallback as an upload without a result.
    if (app->repo().isBound())
        address = co_await app->repo().uploadImageBytes(bytes);
    // This check belongs after the wait, as the sheet can be destroyed while the upload is
    // pending; the callback then no longer runs.
    if (!sheet)
        co_return;  // the sheet closed meanwhile
    onPicked(address.value_or(path));
    // The sheet is tested again because the callback just run may have closed it.
    if (!address && sheet)
        showToast(sheet, QStringLiteral("Фото сохранено локально (облако недоступно)"),
                  ToastStyle{.bg = AppTheme::color(AppTheme::tile), .color = AppTheme::color(AppTheme::warning),
                             .icon = Icons::cloudOff});
}

}  // namespace

void pickImage(QWidget* sheet, AppState& app, std::function<void(const QString&)> onPicked)
{
    FileDialog* dialog = app.services().fileDialog;
    if (!dialog) {
        showToast(sheet, QStringLiteral("Не удалось загрузить фото"), ToastStyle::danger());
        return;
    }
    // Taken before the dialog opens, since the sheet may be gone by the time openFile returns.
    QPointer<QWidget> guard(sheet);
    const QString path =
        dialog->openFile(QStringLiteral("Фото товара"), {QStringLiteral("Rasm (*.jpg *.jpeg *.png *.webp)")});
    // An empty path means no file was chosen, so it ends quietly without a toast.
    if (path.isEmpty() || !guard)
        return;
    showToast(sheet, QStringLiteral("Загрузка фото…"),
              ToastStyle{.bg = AppTheme::color(AppTheme::tile), .color = AppTheme::color(AppTheme::muted),
                         .icon = Icons::cloudUpload});
    // The task isn't awaited: a QCoro task starts at once and carries on after its handle is
    // dropped, so this function can return while the upload is still pending.
    uploadPicked(guard, &app, path, std::move(onPicked));
}
