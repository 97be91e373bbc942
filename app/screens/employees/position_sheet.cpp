/*
 * Shows one job position as an editable sheet and hands the result to a callback. The typed name,
 * rate, rate type and switched permissions live in members of PositionSheet, and build() draws the
 * whole form from them, so a redraw loses no input. Edits write back to those members; flip() and
 * setRateKey() also ask for a redraw, since chips, radio rows and the unit change with them.
 * save() checks the members, then either redraws with errors or closes the sheet and calls
 * onSave_.
 */
#include "app/screens/employees/position_sheet.h"

#include "app/screens/employees/staff_widgets.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QLineEdit>
#include <QVBoxLayout>

using staff::SheetField;

namespace {

QWidget* heading(const QString& text)
{
    auto* label = new AppLabel(text, AppTheme::sans({.size = 14, .weight = 700}));
    label->setContentsMargins(0, 6, 0, 8);
    return label;
}

}  // namespace

// The initialisers read the member position_, not the parameter, which has been moved from by
// then. This relies on position_ being declared before name_, toggles_ and fixed_ in the class,
// because members are initialised in declaration order.
PositionSheet::PositionSheet(std::optional<staff::Position> position, OnSave onSave, QWidget* parent)
    : QWidget(parent),
      position_(std::move(position)),
      onSave_(std::move(onSave)),
      name_(position_ ? position_->name : QString()),
      toggles_(staff::permissionToggles(position_)),
      fixed_(position_ && position_->fixed)
{
    setObjectName(QStringLiteral("positionSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The callback runs build() against the current members, so a change must be stored in a
    // member before a redraw is asked for.
    content_ = new RedrawingContent([this](QVBoxLayout* c) { build(c); });
    column->addWidget(content_);
}

PositionSheet* PositionSheet::open(QWidget* context, const std::optional<staff::Position>& position, OnSave onSave)
{
    auto* sheet = new PositionSheet(position, std::move(onSave));
    showAppSheet(context, position ? position->name : QStringLiteral("Новая должность"), sheet);
    return sheet;
}

void PositionSheet::flip(int permission)
{
    // A fixed position ignores taps on its chips. The range check covers direct callers; the chips
    // themselves pass only indexes of permissionNames(), which has one toggle per name.
    if (fixed_ || permission < 0 || permission >= toggles_.size())
        return;
    toggles_[permission] = !toggles_[permission];
    content_->requestRedraw();
}

void PositionSheet::setRateKey(const QString& key)
{
    // The typed rate is kept when the type changes. Going from "fix" to "pct" with "1 500" entered
    // leaves the text and swaps only the selected row and the unit.
    rateKey_ = key;
    content_->requestRedraw();
}

void PositionSheet::build(QVBoxLayout* column)
{
    column->setSpacing(0);
    if (fixed_) {
        auto* badge = new StatusBadge(QStringLiteral("нельзя изменить"), AppTheme::color(AppTheme::muted),
                                      AppTheme::color(AppTheme::tile));
        column->addWidget(badge, 0, Qt::AlignLeft);
        column->addSpacing(10);
    }
    auto* name = new SheetField(QStringLiteral("Название"), name_, {.enabled = !fixed_});
    name->setObjectName(QStringLiteral("positionName"));
    name->setErrored(nameError_);
    connect(name, &SheetField::textEdited, this, [this, name](const QString& text) {
        // Typing updates the member and clears the red border in place, without a redraw that
        // would rebuild the field being typed in.
        name_ = text;
        nameError_ = false;
        name->setErrored(false);
    });
    column->addWidget(name);

    column->addWidget(heading(QStringLiteral("Права доступа")));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    const QStringList& names = staff::permissionNames();
    for (int i = 0; i < names.size(); ++i) {
        // Index i means the same permission in toggles_ and in names, because permissionToggles()
        // walks the same list in the same order.
        const bool on = toggles_[i];
        auto* chip = new Chip(on ? QStringLiteral("✓ ") + names[i] : names[i], on, wrappingChipLook());
        chip->setObjectName(QStringLiteral("permission"));
        // The plain name is set for accessibility, so it stays the same whether or not the chip
        // text carries the check mark.
        chip->setAccessibleName(names[i]);
        connect(chip, &QAbstractButton::clicked, this, [this, i] { flip(i); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    column->addSpacing(6);

    column->addWidget(heading(QStringLiteral("Тип ставки")));
    // The lambda copies the key, so it does not depend on the loop variable after build() returns.
    for (const staff::RateType& type : staff::rateTypes())
        column->addWidget(staff::radioRow(rateKey_ == type.key, type.label, [this, key = type.key] { setRateKey(key); }));
    column->addSpacing(8);

    // Grouped digits ("1 500") and, for a share of sales, a decimal comma are typed as they are read.
    auto* rate = new SheetField(QStringLiteral("Ставка"), rate_, {.suffixText = staff::unitOf(rateKey_)});
    rate->setObjectName(QStringLiteral("positionRate"));
    rate->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    rate->setErrored(!rateError_.isEmpty());
    connect(rate, &SheetField::textEdited, this, [this](const QString& text) { rate_ = text; });
    column->addWidget(rate);
    if (!rateError_.isEmpty()) {
        auto* error = new AppLabel(rateError_, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::danger)}));
        error->setObjectName(QStringLiteral("rateError"));
        error->setWordWrap(true);
        column->addWidget(error);
    }
    column->addSpacing(4);

    auto* saveButton = new PrimaryButton(QStringLiteral("Сохранить"), [this] { save(); });
    saveButton->setObjectName(QStringLiteral("savePosition"));
    saveButton->setFullWidth(true);
    column->addWidget(saveButton);
}

void PositionSheet::save()
{
    // A fixed position has nothing to store: the button just closes the sheet and onSave_ is not
    // called.
    if (fixed_) {
        ModalRoute::closeFrom(this);
        return;
    }
    // A name of spaces only trims to empty and counts as missing. Both checks run before the early
    // return, so a bad name and a bad rate are marked in the same pass.
    const QString name = name_.trimmed();
    nameError_ = name.isEmpty();
    rateError_ = staff::rateFieldError(rateKey_, rate_);
    if (nameError_ || !rateError_.isEmpty()) {
        content_->redraw();
        return;
    }
    // Starting from the edited position keeps its other fields, such as the fixed flag; a new
    // position starts from the defaults. The rate is checked above but is not part of what onSave_
    // receives.
    staff::Position saved = position_.value_or(staff::Position{});
    saved.name = name;
    saved.perms = staff::permsFromToggles(toggles_);
    // Taken before closing, because the toast belongs to the window the sheet was shown in.
    QWidget* window = this->window();
    ModalRoute::closeFrom(this);
    if (onSave_)
        onSave_(saved);
    showToast(window, QStringLiteral("Должность сохранена"));
}
