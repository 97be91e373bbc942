/*
 * Builds the settings page once and keeps its edits in one state object, which the constructor
 * fills from the venue before any control reads it. Most controls are bound to a member of that
 * state through `_toggleRow` and `_textField`, and write to it on every tap or keystroke; a save
 * button then hands the collected state to AppState. Company data, the service fee and cash shifts
 * skip that step and call AppState directly. In the other direction `AppState::changed` leads to
 * `_followApp`, which updates a few widgets and leaves the edits alone. Lists that can grow or
 * change are redrawn from the state, so the state must be changed before a redraw is requested.
 */
#include "app/screens/settings/settings_screen.h"

#include "app/screens/settings/owner_password.h"
#include "app/screens/settings/password_change_rules.h"
#include "app/services/auth_service.h"
#include "app/screens/settings/receipt_preview.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/hairline.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/page_title_bar.h"
#include "app/widgets/pill_toggle.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Rows in a box with a thin border and rounded corners, a thin line between rows.
QWidget* listBox(QVBoxLayout*& rows)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("listBox"));
    // Lets a plain QWidget paint the background and border given by its style sheet.
    box->setAttribute(Qt::WA_StyledBackground);
    // The `#listBox` selector limits the border to the box; a bare declaration would also reach
    // the rows inside it.
    box->setStyleSheet(QStringLiteral("#listBox { background: #FFFFFF; border: 1px solid #E3E0D5; border-radius: 10px; }"));
    rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    return box;
}

// Callers pass `i > 0` as `lineAbove`: three rows get two lines, and the first row relies on the
// border of the box.
QWidget* listRow(const QString& text, bool lineAbove, QWidget* trailing = nullptr)
{
    auto* row = new QWidget;
    row->setAccessibleName(text);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (lineAbove) {
        // The line sits outside the padded content layout, so it runs the full width of the box
        // while the text is inset by 12 px.
        column->addWidget(hairline(row));
    }
    auto* content = new QHBoxLayout;
    content->setContentsMargins(12, 9, 12, 9);
    // The stretch gives the text all spare width, which pushes `trailing` to the right edge.
    content->addWidget(new AppLabel(text, AppTheme::sans({.size = 13, .weight = 500}), row), 1);
    if (trailing)
        content->addWidget(trailing, 0, Qt::AlignVCenter);
    column->addLayout(content);
    return row;
}

}  // namespace

SettingsScreen::SettingsScreen(AppState& app, QWidget* parent) : QWidget(parent), _app(app)
{
    // Must come before the cards are built: each control takes its starting value from `_state`
    // once, while it is being created.
    _state._open(app.cafeInfo, app.serviceFeePct, app.uiSettings);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageTitleBar(QStringLiteral("Настройки"), {.backLabel = QStringLiteral("Ещё")}, this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    // The page follows the width of the viewport. With the horizontal bar switched off, a wider
    // page would have no scroll bar to reach its right side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 4, 16, 24);
    column->setSpacing(12);
    // A plain `this` is enough here, because the field is a descendant of the page and goes away
    // with it.
    QLineEdit* search = settingsField({}, [this](const QString& text) {
        _state._query = text;
        _applySearch();
    }, {.fontSize = 13.5, .height = 40, .hint = QStringLiteral("Поиск по настройкам…")});
    search->setObjectName(QStringLiteral("settingsSearch"));
    column->addWidget(search);
    // A braced list is evaluated from left to right, so this is both the building order and the
    // order on the page. It must match `settingsSections()`, whose entries are looked up by the
    // same index. The receipt card comes last because the company card's name field can ask for a
    // preview refresh before the preview exists.
    _cards = {_company(), _general(), _admin(), _orders(), _deliverySec(), _security(), _receipt()};
    for (QWidget* card : _cards)
        column->addWidget(card);
    // Takes up the spare height, so the cards left by a search stay at the top instead of
    // spreading out.
    column->addStretch(1);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // The first call fills in what the cards were built without, such as the venue's id and the
    // choice between the two password widgets; later calls come from the signal.
    _followApp();
    connect(&_app, &AppState::changed, this, &SettingsScreen::_followApp);
}

// Cards are hidden, not rebuilt, so unsaved edits in them survive a search. `settingsSections()`
// needs at least as many entries as `_cards`, since both are read with the same index.
void SettingsScreen::_applySearch()
{
    const QList<SettingsSection>& sections = settingsSections();
    for (int i = 0; i < _cards.size(); ++i)
        _cards[i]->setVisible(_state._visible(sections[i].searchTitle, sections[i].keywords));
}

// What the page shows of the venue as it is now: the cash-shift switch, the venue's id, and
// whether the password row offers the change (only to the owner).
void SettingsScreen::_followApp()
{
    // The signal also arrives for unrelated changes, so the switch is moved only when it differs
    // from the venue.
    if (_cashShifts && _cashShifts->isOn() != _app.cashShiftsEnabled)
        _cashShifts->setOn(_app.cashShiftsEnabled);
    if (_cafeId)
        _cafeId->setText(_app.cafeId.value_or(QStringLiteral("—")));
    // Both pointers are set by `_security`, and they are used as a pair.
    if (_changePasswordLink && _ownerOnlyPassword) {
        // The user is asked for again on every change, so the row follows a change of user at the
        // next signal. With nobody signed in, an empty id goes to the owner check.
        const std::optional<AuthUser> user = _app.auth().currentUser();
        const bool owner = ownerSignedIn(user ? std::optional<QString>(user->uid) : std::nullopt, _app.cafeInfo);
        _changePasswordLink->setVisible(owner);
        // The opposite of the line above, so exactly one of the link and the explanation is shown.
        _ownerOnlyPassword->setVisible(!owner);
    }
}

// `section` goes only into the toast. A save from the delivery card hands over the same collected
// state as a save from the orders card.
void SettingsScreen::_save(const QString& section)
{
    _app.saveUiSettings(_state._collectAll());
    showToast(this, section + QStringLiteral(" — настройки сохранены"));
}

QWidget* SettingsScreen::_saveButton(const QString& section)
{
    QPointer<SettingsScreen> self(this);
    auto* save = settingsSaveButton([self, section] {
        if (self)
            self->_save(section);
    });
    // The object name includes the section, so each card's button can be found separately.
    save->setObjectName(QStringLiteral("save") + section);
    return save;
}

// The pointer to member lets one helper serve every boolean of the state. The value is read once
// for the start position; if code changes the member later, the switch does not follow.
QWidget* SettingsScreen::_toggleRow(const QString& label, bool SettingsScreenState::* value, std::function<void()> then)
{
    QPointer<SettingsScreen> self(this);
    return toggleRow(label, _state.*value, [self, value, then = std::move(then)](bool wanted) {
        // The guarded pointer turns null when the page is destroyed, so a late call ends here.
        if (!self)
            return;
        // The state is written before `then` runs, because callbacks such as the receipt refresh
        // read the new value from it.
        self->_state.*value = wanted;
        if (then)
            then();
    });
}

// The text counterpart of `_toggleRow`, with the same order of writing first and calling `then`
// second. The text is stored exactly as typed, spaces included.
QLineEdit* SettingsScreen::_textField(QString SettingsScreenState::* value, const SettingsFieldOptions& options,
                                      std::function<void()> then)
{
    QPointer<SettingsScreen> self(this);
    return settingsField(_state.*value, [self, value, then = std::move(then)](const QString& text) {
        if (!self)
            return;
        self->_state.*value = text;
        if (then)
            then();
    }, options);
}

// --- Компания ----------------------------------------------------------------------------------

QWidget* SettingsScreen::_company()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsCard(settingsSections()[0].cardTitle, rows);
    QPointer<SettingsScreen> self(this);
    // The name feeds the receipt preview on another card, so every keystroke redraws it; before
    // that card exists the refresh returns at once.
    QLineEdit* name = _textField(&SettingsScreenState::name, {}, [self] {
        if (self)
            self->_refreshReceipt();  // the preview's header
    });
    name->setObjectName(QStringLiteral("companyName"));
    rows->addWidget(captioned(QStringLiteral("Название"), name));
    QLineEdit* address = _textField(&SettingsScreenState::address, {});
    address->setObjectName(QStringLiteral("companyAddress"));
    rows->addWidget(captioned(QStringLiteral("Адрес"), address));
    QWidget* id = staticRow(QStringLiteral("ID заведения"), QStringLiteral("—"));
    // Finds the label inside the row by its object name, "value". If that name changed, the search
    // would give null, `_followApp` would skip the id and the dash would stay.
    _cafeId = id->findChild<QLabel*>(QStringLiteral("value"));
    rows->addWidget(id);
    // Does not use `_saveButton`, because this card writes to the company data and not to the
    // interface settings.
    auto* save = settingsSaveButton([self] {
        if (!self)
            return;
        // Trimming serves the check only: a name of spaces is refused and nothing is stored, while
        // an accepted name is passed on as typed. The address may be empty.
        if (self->_state.name.trimmed().isEmpty()) {
            showToast(self, QStringLiteral("Название не может быть пустым"), ToastStyle::danger());
            return;
        }
        // Edits made on other cards are not part of this call and still wait for their own save.
        self->_app.setCompany(self->_state.name, self->_state.address);
        showToast(self, QStringLiteral("Компания — настройки сохранены"));
    });
    save->setObjectName(QStringLiteral("saveКомпания"));
    rows->addWidget(save);
    return card;
}

// --- Общие -------------------------------------------------------------------------------------

QWidget* SettingsScreen::_general()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsCard(settingsSections()[1].cardTitle, rows);
    QPointer<SettingsScreen> self(this);
    // The whole caption, offset included, is the stored value, and it is also what selects the
    // current choice when the page opens.
    QWidget* tz = selectField({QStringLiteral("+05:00 Asia/Samarkand"), QStringLiteral("+05:00 Asia/Tashkent")}, _state.tz,
                              [self](const QString& picked) {
                                  if (self)
                                      self->_state.tz = picked;
                              }, 12.5);
    QLineEdit* shiftEnd = _textField(&SettingsScreenState::shiftEnd, {.align = Qt::AlignHCenter, .fontSize = 13});
    shiftEnd->setObjectName(QStringLiteral("shiftEnd"));
    // The end of the shift keeps 92 px and the time zone takes the rest.
    rows->addWidget(sideBySide(captioned(QStringLiteral("Часовой пояс"), tz), captioned(QStringLiteral("Конец смены"), shiftEnd), 0, 92));
    rows->addWidget(settingsNote(QStringLiteral("Продажи после полуночи попадут в бизнес-день накануне")));
    rows->addWidget(staticRow(QStringLiteral("Валюта"), QStringLiteral("Узбекский сум"), true));
    QWidget* lang = selectField({QStringLiteral("Русский"), QStringLiteral("O'zbekcha"), QStringLiteral("English")}, _state.lang,
                                [self](const QString& picked) {
                                    if (!self)
                                        return;
                                    // Picking a language only records it in the state; it reaches
                                    // AppState with the next save from a card that uses
                                    // `_saveButton`.
                                    self->_state.lang = picked;
                                    showToast(self, QStringLiteral("Язык изменится после перезапуска приложения"),
                                              ToastStyle::success(Icons::language));
                                });
    lang->setObjectName(QStringLiteral("lang"));
    rows->addWidget(captioned(QStringLiteral("Язык"), lang));
    rows->addWidget(_toggleRow(QStringLiteral("Карта зала на кассе"), &SettingsScreenState::hallMap));
    rows->addWidget(_toggleRow(QStringLiteral("Спрашивать количество гостей"), &SettingsScreenState::guestsQ));
    rows->addWidget(_toggleRow(QStringLiteral("Продажа части порции"), &SettingsScreenState::portion));
    rows->addWidget(_toggleRow(QStringLiteral("Округление суммы чека"), &SettingsScreenState::rounding));
    // The fee chips act on the venue at once; a percent outside the four keeps its own chip
    // until another is chosen.
    _feeChips = new RedrawingContent([self](QVBoxLayout* column) {
        if (!self)
            return;
        // The chips are worked out from the current label on each redraw, which is how an unusual
        // percent disappears from the row after another one is picked.
        column->addWidget(labeledChips(QStringLiteral("Процент за обслуживание"), serviceFeeChips(self->_state._serviceFeeLabel),
                                       self->_state._serviceFeeLabel, [self](const QString& chip) {
                                           if (!self)
                                               return;
                                           // The label has to change before the redraw, since the
                                           // builder reads it both for the list of chips and for
                                           // the selected one.
                                           self->_state._serviceFeeLabel = chip;
                                           // Turns the chip's text back into a percent for the
                                           // venue; the save button of this card is not involved.
                                           self->_app.setServiceFeePct(serviceFeePercentOf(chip));
                                           self->_feeChips->requestRedraw();
                                       }));
    });
    _feeChips->setObjectName(QStringLiteral("serviceFee"));
    rows->addWidget(_feeChips);
    rows->addWidget(_saveButton(settingsSections()[1].searchTitle));
    return card;
}

// --- Администрирование -------------------------------------------------------------------------

QWidget* SettingsScreen::_admin()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsCard(settingsSections()[2].cardTitle, rows);
    QPointer<SettingsScreen> self(this);
    rows->addWidget(_toggleRow(QStringLiteral("Производство тех. карт"), &SettingsScreenState::techProd));
    // The last argument of this call hands the switch back through `_cashShifts`, so that
    // `_followApp` can move it when the venue changes elsewhere.
    rows->addWidget(toggleRow(QStringLiteral("Кассовые смены"), _app.cashShiftsEnabled, [self](bool) {
        if (!self)
            return;
        // The wanted value is ignored and the venue's own flag is flipped: if it is on, the call
        // passes off. The next `changed` then sets the switch to whatever the venue holds.
        self->_app.setCashShifts(!self->_app.cashShiftsEnabled);
        showToast(self, QStringLiteral("Настройка «Кассовые смены» применена к разделу «Финансы»"));
    }, QStringLiteral("Влияет на раздел Финансы"), &_cashShifts));
    rows->addWidget(_toggleRow(QStringLiteral("Учитывать налоги"), &SettingsScreenState::taxes));
    rows->addWidget(_toggleRow(QStringLiteral("Фискализация"), &SettingsScreenState::fiscal));
    rows->addWidget(_toggleRow(QStringLiteral("Учёт рабочего времени"), &SettingsScreenState::timeTrack));
    // The captions double as stored values, and the chip equal to the state is the selected one.
    // Rewording a caption would leave values stored earlier with no matching chip.
    rows->addWidget(labeledChips(QStringLiteral("Оповещение об остатках"), {QStringLiteral("Не оповещать"), QStringLiteral("Раз в день")},
                                 _state.stockNotify, [self](const QString& picked) {
                                     if (self)
                                         self->_state.stockNotify = picked;
                                 }));
    QLineEdit* email = _textField(&SettingsScreenState::notifyEmail, {.fontSize = 13});
    email->setObjectName(QStringLiteral("notifyEmail"));
    rows->addWidget(captioned(QStringLiteral("E-mail для оповещений"), email));
    rows->addWidget(_saveButton(settingsSections()[2].searchTitle));
    return card;
}

// --- Заказы ------------------------------------------------------------------------------------

QWidget* SettingsScreen::_orders()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsCard(settingsSections()[3].cardTitle, rows);
    QPointer<SettingsScreen> self(this);
    rows->addWidget(formFieldCaption(QStringLiteral("ИСТОЧНИКИ ЗАКАЗОВ · ОТОБРАЖАТЬ НА КАССЕ")));
    // Runs again on each redraw and builds the list from `sources`, so an added source appears
    // without rebuilding the card and its other controls.
    _sourceRows = new RedrawingContent([self](QVBoxLayout* column) {
        if (!self)
            return;
        QVBoxLayout* list = nullptr;
        column->addWidget(listBox(list));
        for (int i = 0; i < self->_state.sources.size(); ++i) {
            const QVariantMap& source = self->_state.sources[i];
            const QString name = source.value(QStringLiteral("name")).toString();
            // The callback keeps the index and not the `source` reference, because appending to
            // the list may move its elements. The switch slides by itself, so a tap updates the
            // map without a redraw.
            PillToggle* toggle = pillSwitch(source.value(QStringLiteral("on")).toBool(), [self, i](bool wanted) {
                // The index was taken when the row was built, so it is checked against the present
                // size before use.
                if (self && i < self->_state.sources.size())
                    self->_state.sources[i].insert(QStringLiteral("on"), wanted);
            });
            toggle->setAccessibleName(name);
            list->addWidget(listRow(name, i > 0, toggle));
        }
    });
    _sourceRows->setObjectName(QStringLiteral("sources"));
    rows->addWidget(_sourceRows);
    rows->addWidget(addLink(QStringLiteral("Добавить источник"), [self] {
        if (!self)
            return;
        // The name is made from the size before the append: with three sources `nextSourceName`
        // receives 3. The new source starts switched on and stays in the page's state until a
        // save.
        self->_state.sources.append({{QStringLiteral("name"), nextSourceName(self->_state.sources.size())}, {QStringLiteral("on"), true}});
        self->_sourceRows->requestRedraw();
        showToast(self, QStringLiteral("Источник добавлен"));
    }));
    rows->addWidget(formFieldCaption(QStringLiteral("МЕТОДЫ ОПЛАТЫ")));
    // Methods are plain strings without an on/off flag, so their rows have nothing at the right.
    _methodRows = new RedrawingContent([self](QVBoxLayout* column) {
        if (!self)
            return;
        QVBoxLayout* list = nullptr;
        column->addWidget(listBox(list));
        for (int i = 0; i < self->_state.payMethods.size(); ++i)
            list->addWidget(listRow(self->_state.payMethods[i], i > 0));
    });
    _methodRows->setObjectName(QStringLiteral("payMethods"));
    rows->addWidget(_methodRows);
    rows->addWidget(addLink(QStringLiteral("Добавить свой метод"), [self] {
        if (self)
            self->_openPmSheet();
    }));
    rows->addWidget(_saveButton(settingsSections()[3].searchTitle));
    return card;
}

// Opens a sheet with two ready names and a field for another one. Both ways end in `addNamed`, so
// the list, the redraw and the toast are handled in one place.
void SettingsScreen::_openPmSheet()
{
    QPointer<SettingsScreen> self(this);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Adds the method to the page's list (stored by a save button), closes the sheet and says so.
    auto addNamed = [self, body](const QString& name) {
        if (!self)
            return;
        // The name is not compared with the list: choosing the same method twice gives two rows.
        self->_state.payMethods.append(name);
        self->_methodRows->requestRedraw();
        // The sheet is found from its own content, so no pointer to it has to be kept. The toast
        // that follows is attached to the page, which remains after the sheet closes.
        ModalRoute::closeFrom(body);
        showToast(self, QStringLiteral("Метод «") + name + QStringLiteral("» добавлен"));
    };
    auto* quick = new QHBoxLayout;
    quick->setSpacing(8);
    // Each button captures its own copy of `name`, since the loop variable is gone by the time of
    // a tap.
    for (const QString& name : {QStringLiteral("Click"), QStringLiteral("Payme")}) {
        auto* button = new SecondaryButton(name, [addNamed, name] { addNamed(name); }, body);
        button->setFullWidth(true);
        quick->addWidget(button, 1);
    }
    column->addLayout(quick);
    // No edit callback is given, because the text is read only when the add button is tapped.
    QLineEdit* typed = settingsField({}, {}, {.fontSize = 13.5, .height = 46, .hint = QStringLiteral("Или своё название…")});
    typed->setObjectName(QStringLiteral("methodName"));
    // `settingsField` takes no parent, so the field is attached to the body here.
    typed->setParent(body);
    column->addWidget(typed);
    QPointer<QLineEdit> field(typed);
    auto* add = new PrimaryButton(QStringLiteral("Добавить"), [addNamed, field] {
        // Outer spaces are dropped, so "  Бонусы " is added as "Бонусы". If nothing remains, the
        // tap has no effect and the sheet stays open.
        const QString name = field ? field->text().trimmed() : QString();
        if (!name.isEmpty())
            addNamed(name);
    }, body);
    add->setFullWidth(true);
    column->addWidget(add);
    showAppSheet(this, QStringLiteral("Новый метод оплаты"), body);
}

// --- Доставка ----------------------------------------------------------------------------------

QWidget* SettingsScreen::_deliverySec()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsCard(settingsSections()[4].cardTitle, rows);
    QPointer<SettingsScreen> self(this);
    rows->addWidget(_toggleRow(QStringLiteral("Работать с доставкой"), &SettingsScreenState::delivery));
    // The mode can be picked whether delivery is on or off: the switch above passes no follow-up
    // that would hide or disable this field.
    QWidget* mode = selectField({QStringLiteral("Вручную с кассы"), QStringLiteral("Через Delivery Bot"), QStringLiteral("Сайт и Telegram")},
                                _state.deliveryMode, [self](const QString& picked) {
                                    if (self)
                                        self->_state.deliveryMode = picked;
                                });
    mode->setObjectName(QStringLiteral("deliveryMode"));
    rows->addWidget(captioned(QStringLiteral("Как принимать заказы"), mode));
    rows->addWidget(_saveButton(settingsSections()[4].searchTitle));
    return card;
}

// --- Безопасность ------------------------------------------------------------------------------

QWidget* SettingsScreen::_security()
{
    QVBoxLayout* rows = nullptr;
    QWidget* card = settingsCard(settingsSections()[5].cardTitle, rows);
    QPointer<SettingsScreen> self(this);
    // One line holds both the change link and the text for everyone else. Both are created here
    // whoever is signed in, and `_followApp` decides which one is seen, so a change of user needs
    // no rebuilding.
    auto* link = new QWidget;
    auto* linkLine = new QHBoxLayout(link);
    linkLine->setContentsMargins(0, 0, 0, 0);
    linkLine->addWidget(new AppLabel(QStringLiteral("Пароль администратора"), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), link), 1);
    auto* change = new TextButton(QStringLiteral("Изменить"), [self] {
        if (self)
            changeOwnerPassword(self, self->_app);
    }, AppTheme::color(AppTheme::accent), link);
    change->setObjectName(QStringLiteral("changePasswordLink"));
    linkLine->addWidget(change);
    auto* ownerOnly = new AppLabel(ownerOnlyPasswordText(), AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::faint)}), link);
    ownerOnly->setObjectName(QStringLiteral("ownerOnlyPassword"));
    linkLine->addWidget(ownerOnly);
    // These must be set before the constructor calls `_followApp`; otherwise it would skip the
    // pair and both would be visible.
    _changePasswordLink = change;
    _ownerOnlyPassword = ownerOnly;
    rows->addWidget(link);
    rows->addWidget(_toggleRow(QStringLiteral("Запретить печать пречека"), &SettingsScreenState::preCheckBan));
    rows->addWidget(_toggleRow(QStringLiteral("Печатать два чека"), &SettingsScreenState::twoChecks));
    rows->addWidget(_toggleRow(QStringLiteral("Клиент только по карте"), &SettingsScreenState::cardOnly));
    // The caption is stored as the value here too, so the texts must stay equal to those already
    // saved.
    rows->addWidget(labeledChips(QStringLiteral("Бегунки на кухню"),
                                 {QStringLiteral("Никогда"), QStringLiteral("Перед оплатой"), QStringLiteral("Перед оплатой и при выходе")},
                                 _state.runners, [self](const QString& picked) {
                                     if (self)
                                         self->_state.runners = picked;
                                 }));
    // The two switches below have labels that start with "…" and read on from this caption, so the
    // three rows have to stay together and in this order.
    rows->addWidget(labeledChips(QStringLiteral("Пароль администратора при удалении товара"), {QStringLiteral("Никогда"), QStringLiteral("Всегда")},
                                 _state.pwdDelete, [self](const QString& picked) {
                                     if (self)
                                         self->_state.pwdDelete = picked;
                                 }));
    rows->addWidget(_toggleRow(QStringLiteral("…после печати пречека"), &SettingsScreenState::pwdPrecheck));
    rows->addWidget(_toggleRow(QStringLiteral("…после печати бегунков"), &SettingsScreenState::pwdRunners));
    rows->addWidget(_saveButton(settingsSections()[5].searchTitle));
    return card;
}
