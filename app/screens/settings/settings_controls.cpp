/*
 * Builds the settings cards' controls as ready widgets, with their text, font and spacing set, and
 * reports user input through callbacks instead of keeping the values. The caller passes the
 * starting value, stores what the callback hands over and places the returned widget in a layout,
 * which gives it a parent. Switches and chips first update their own look and then call back, so a
 * callback has the last word on what is shown.
 */
#include "app/screens/settings/settings_controls.h"

#include "app/widgets/chips.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/pill_toggle.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

// Overwrites `rows` with a new layout that already holds the title, so whatever the caller adds
// lands below it, in the order of the calls.
QWidget* settingsCard(const QString& title, QVBoxLayout*& rows)
{
    auto* body = new QWidget;
    rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto* heading = new AppLabel(title, AppTheme::sans({.size = 14.5, .weight = 700}), body);
    heading->setObjectName(QStringLiteral("cardTitle"));
    rows->addWidget(heading);
    auto* card = new AppCard(body, QMargins(14, 14, 14, 14));
    card->setAccessibleName(title);
    return card;
}

QWidget* toggleRow(const QString& label, bool on, std::function<void(bool)> onTap, const QString& sub, PillToggle** toggle)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new AppLabel(label, AppTheme::sans({.size = 13, .weight = 500}), row);
    title->setWordWrap(true);
    texts->addWidget(title);
    // Without a second line no label is created, so the row stays as low as its title.
    if (!sub.isEmpty())
        texts->addWidget(new AppLabel(sub, AppTheme::sans({.size = 11, .color = AppTheme::color(AppTheme::muted)}), row));
    // The texts take all the spare width, which pushes the pill to the right edge and lets a long
    // title wrap.
    line->addLayout(texts, 1);
    PillToggle* pill = pillSwitch(on, std::move(onTap), row);
    pill->setObjectName(QStringLiteral("toggle"));
    pill->setAccessibleName(label);
    line->addWidget(pill, 0, Qt::AlignVCenter);
    // Hands out the pill for callers that must move it later from code, as the cash-shift row
    // does.
    if (toggle)
        *toggle = pill;
    return row;
}

PillToggle* pillSwitch(bool on, std::function<void(bool)> onTap, QWidget* parent)
{
    // The switch slides to the wanted value at once; the owner keeps the value.
    auto made = std::make_shared<QPointer<PillToggle>>();
    auto* pill = new PillToggle(on, [made, onTap = std::move(onTap)](bool wanted) {
        if (*made)
            (*made)->setOn(wanted);
        if (onTap)
            onTap(wanted);
    }, parent);
    *made = pill;
    return pill;
}

QWidget* sideBySide(QWidget* left, QWidget* right, int leftWidth, int rightWidth)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // A width of 0 means flexible: sideBySide(city, zip, 0, 88) holds the second field at 88 px
    // and gives the first the rest. With both at 0 the two get equal stretch.
    if (leftWidth > 0)
        left->setFixedWidth(leftWidth);
    if (rightWidth > 0)
        right->setFixedWidth(rightWidth);
    // Bottom alignment keeps the inputs level when only one side has a caption above it or when
    // the captions differ in height.
    line->addWidget(left, leftWidth > 0 ? 0 : 1, Qt::AlignBottom);
    line->addWidget(right, rightWidth > 0 ? 0 : 1, Qt::AlignBottom);
    return row;
}

QLineEdit* settingsField(const QString& text, std::function<void(const QString&)> onEdited, const SettingsFieldOptions& options)
{
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(options.hint);
    // Callers choose the horizontal side only; the vertical centring is added here.
    field->setAlignment(options.align | Qt::AlignVCenter);
    field->setFixedHeight(options.height);
    field->setFont(AppTheme::sansFont(options.fontSize));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; color: #141413; border: 1px solid #E3E0D5;"
                                        " border-radius: 10px; padding: 0px 10px; }"
                                        "QLineEdit:focus { border: 1.5px solid #D97757; }"));
    // A text longer than the field then shows its beginning, not its end.
    field->setCursorPosition(0);
    // textEdited fires for the user's typing but not for setText(), so filling the field from code
    // doesn't come back as an edit. An empty callback must not be connected, as calling it would
    // throw.
    if (onEdited)
        QObject::connect(field, &QLineEdit::textEdited, field, std::move(onEdited));
    return field;
}

QWidget* selectField(const QStringList& choices, const QString& value, std::function<void(const QString&)> onPick, qreal fontSize)
{
    auto* select = new Dropdown(choices, value, std::move(onPick), 42);
    select->setFont(AppTheme::sansFont(fontSize));
    return select;
}

QWidget* labeledChips(const QString& caption, const QStringList& choices, const QString& value,
                      std::function<void(const QString&)> onPick)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);  // the caption keeps 5 px under it
    column->addWidget(formFieldCaption(caption, box));
    // The same late-filled pointer as in pillSwitch(): the chips move the selection themselves
    // before the pick is reported.
    auto made = std::make_shared<QPointer<ChipGroup>>();
    auto* chips = new ChipGroup({.labels = choices, .selected = value, .onPick = [made, onPick = std::move(onPick)](const QString& key) {
                                     if (*made)
                                         (*made)->setSelected(key);
                                     if (onPick)
                                         onPick(key);
                                 }},
                                wrappingChipLook(), box);
    *made = chips;
    chips->setAccessibleName(caption);
    column->addWidget(chips);
    return box;
}

QWidget* staticRow(const QString& label, const QString& value, bool rightBold)
{
    auto* row = new QWidget;
    row->setAccessibleName(label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new AppLabel(label, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), row));
    line->addStretch(1);
    auto* shown = new AppLabel(value, rightBold ? AppTheme::sans({.size = 13, .weight = 600})
                                                : AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}),
                               row);
    // The settings screen finds the venue id's label by this name; with another name the id would
    // stay at its dash.
    shown->setObjectName(QStringLiteral("value"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(shown);
    return row;
}

QWidget* addLink(const QString& label, std::function<void()> onTap)
{
    auto* link = new TextButton(QStringLiteral("＋ ") + label, std::move(onTap));
    // Leaves the plus sign out of the accessible name.
    link->setAccessibleName(label);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(link);
    // Keeps the link at its own width at the left instead of stretching it over the card.
    line->addStretch(1);
    return row;
}

PrimaryButton* settingsSaveButton(std::function<void()> onTap)
{
    auto* save = new PrimaryButton(QStringLiteral("Сохранить"), std::move(onTap));
    save->setFullWidth(true);
    save->setFixedHeight(42);
    return save;
}

QWidget* settingsNote(const QString& text)
{
    auto* note = new AppLabel(text, AppTheme::sans({.size = 11, .color = AppTheme::color(AppTheme::muted)}));
    note->setWordWrap(true);
    return note;
}
