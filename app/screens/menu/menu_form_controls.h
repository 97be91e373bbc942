#pragma once

// The controls the menu's sheets share: captions over fields, one-line fields, the workshop
// chips, radio and check rows, the emoji grid and the cover block with its photo picking.

#include "app/widgets/form_field_caption.h"

#include <QString>
#include <QStringList>
#include <functional>

class AppState;
class QLineEdit;
class QWidget;

struct FormInputOptions {
    QString hint{};
    bool numeric = false;  // a numeric keyboard; any text is still accepted
    bool accent = false;   // bold, terracotta border, tinted fill
    bool alignRight = false;
    int height = 44;
};

// A one-line field; `onChanged` runs after every edit.
QLineEdit* formInput(const QString& text, std::function<void(const QString&)> onChanged,
                     const FormInputOptions& options = {});


// The workshops a product can be sent to.
inline const QStringList kWorkshopChoices = {QStringLiteral("Без цеха"), QStringLiteral("Бар"), QStringLiteral("Кухня")};
QWidget* workshopChips(const QString& selected, std::function<void(const QString&)> onPick);

// A round marker and a bold text; the whole row takes the tap.
QWidget* radioRow(const QString& text, bool selected, std::function<void()> onTap);
// A square box with "✓" when checked, the text, and an optional grey addition.
QWidget* checkRow(const QString& text, const QString& secondary, bool checked, std::function<void()> onTap);

// The 16 cover emojis, 8 a row; the selected one is outlined and tinted.
const QStringList& coverEmojis();
QWidget* emojiGrid(const QString& selected, std::function<void(const QString&)> onPick);

// The cover block: the thumbnail, "📷 Загрузить фото" (or "Заменить фото") and "Удалить фото".
QWidget* photoPicker(const QString& imagePath, const QString& emoji, std::function<void()> onUpload,
                     std::function<void()> onDelete);

// Lets the user pick a picture through the platform's file dialog, uploads it while a venue is
// bound and hands the download address (or the local path when there is none) to `onPicked`.
// `sheet` is any widget inside the open sheet: when it is gone by then, the result is dropped.
void pickImage(QWidget* sheet, AppState& app, std::function<void(const QString&)> onPicked);
