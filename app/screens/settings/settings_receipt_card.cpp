// The receipt card of the settings page: the printer link, the receipt switches and fields, and
// the live preview of a sample receipt.
#include "app/screens/settings/receipt_preview.h"
#include "app/screens/settings/settings_screen.h"
#include "app/state/app_state.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/hairline.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The row that opens the printer picker: "🖨", the text and a chevron; the whole row is the link.
class PrinterLinkRow : public QAbstractButton {
public:
    // The children draw the row and the button supplies only the click and the accessible name.
    // The text set here feeds both that name and the label, so the two cannot drift apart.
    explicit PrinterLinkRow(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Wi-Fi принтер — найти и подключить"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(10);
        auto* emoji = new AppLabel(QStringLiteral("🖨"), AppTheme::sans({.size = 16}), this);
        // Mouse events pass through the child to the button, so a tap on the emoji, the text or
        // the chevron counts as a tap on the row. A new child needs the same attribute.
        emoji->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(emoji);
        auto* label = new AppLabel(text(), AppTheme::sans({.size = 13, .weight = 500}), this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(label, 1);
        auto* chevron = new IconLabel(Icons::chevronRight, 20, AppTheme::color(AppTheme::faint), this);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(chevron);
    }

protected:
    // QAbstractButton leaves painting pure virtual, so an override must exist; it stays empty
    // because the labels in the layout paint themselves.
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

// Runs after edits on this card and also after edits of the company name, which belongs to another
// card.
void SettingsScreen::_refreshReceipt()
{
    // `_receipt` sets `_preview` after both field boxes, so this one check covers all three
    // pointers used below.
    if (!_preview)  // not built yet
        return;
    // Only visibility changes here. The typed network name, password and address stay in the state
    // and come back when the switch is turned on again.
    _wifiFields->setVisible(_state.rcWifi);
    _addressFields->setVisible(_state.rcAddr);
    _preview->setLines(receiptPreviewLines(_state, _app.now().date()));
}

// The constructor builds this card last, so a refresh asked for by an earlier card finds no
// preview and returns.
QWidget* SettingsScreen::_receipt()
{
    QVBoxLayout* rows = nullptr;
    // Index 6 has to agree with this card's place in `_cards`, because `_applySearch` pairs cards
    // and sections by position.
    QWidget* card = settingsCard(settingsSections()[6].cardTitle, rows);
    QPointer<SettingsScreen> self(this);
    auto* printer = new PrinterLinkRow;
    // `_printing` is read at the moment of the tap, so options given through `setPrinting` after
    // the page was built are still used.
    QObject::connect(printer, &QAbstractButton::clicked, printer, [self] {
        if (self)
            showPrinterPicker(self, std::nullopt, self->_printing);
    });
    rows->addWidget(printer);
    rows->addWidget(hairline());

    // Each row keeps its own copy of this small function; it holds just the guarded pointer, so a
    // copy that outlives the page does nothing.
    auto refresh = [self] {
        if (self)
            self->_refreshReceipt();
    };
    // No `refresh` is passed here: the switch is stored in the state and the preview is left as it
    // is.
    rows->addWidget(_toggleRow(QStringLiteral("Автопечать чека"), &SettingsScreenState::rcAuto));
    rows->addWidget(_toggleRow(QStringLiteral("Номер чека"), &SettingsScreenState::rcNo, refresh));
    rows->addWidget(_toggleRow(QStringLiteral("Комментарий к чеку"), &SettingsScreenState::rcComment, refresh));
    rows->addWidget(_toggleRow(QStringLiteral("Телефон и адрес клиента"), &SettingsScreenState::rcClient, refresh));
    rows->addWidget(_toggleRow(QStringLiteral("Суммы налогов"), &SettingsScreenState::rcTaxes, refresh));
    rows->addWidget(_toggleRow(QStringLiteral("Печатать предсказания 🥠"), &SettingsScreenState::rcFortune, refresh));
    rows->addWidget(_toggleRow(QStringLiteral("Wi-Fi для гостей"), &SettingsScreenState::rcWifi, refresh));
    const SettingsFieldOptions small{.fontSize = 12.5, .height = 40};
    // Copies the shared size and height and changes the hint alone, so `small` stays the single
    // place to resize these fields.
    auto hinted = [small](const QString& hint) {
        SettingsFieldOptions options = small;
        options.hint = hint;
        return options;
    };
    QLineEdit* wifiName = _textField(&SettingsScreenState::wifiName, hinted(QStringLiteral("Название сети")), refresh);
    wifiName->setObjectName(QStringLiteral("wifiName"));
    QLineEdit* wifiPass = _textField(&SettingsScreenState::wifiPass, hinted(QStringLiteral("Пароль")), refresh);
    wifiPass->setObjectName(QStringLiteral("wifiPass"));
    // Both widths are left at 0, so name and password share the line. The pair is kept as one
    // widget so that the switch above can hide it in one call.
    _wifiFields = sideBySide(wifiName, wifiPass);
    rows->addWidget(_wifiFields);
    rows->addWidget(_toggleRow(QStringLiteral("Адрес заведения"), &SettingsScreenState::rcAddr, refresh));
    // Holds the city line and the street line together, so `_refreshReceipt` hides both by hiding
    // this one box.
    _addressFields = new QWidget;
    auto* address = new QVBoxLayout(_addressFields);
    address->setContentsMargins(0, 0, 0, 0);
    address->setSpacing(8);
    QLineEdit* city = _textField(&SettingsScreenState::rcCity, hinted(QStringLiteral("Город")), refresh);
    city->setObjectName(QStringLiteral("rcCity"));
    QLineEdit* zip = _textField(&SettingsScreenState::rcZip, hinted(QStringLiteral("Индекс")));  // not on the preview
    zip->setObjectName(QStringLiteral("rcZip"));
    // The postal code keeps 88 px and the city takes what is left.
    address->addWidget(sideBySide(city, zip, 0, 88));
    QLineEdit* street = _textField(&SettingsScreenState::rcStreet, hinted(QStringLiteral("Адрес")), refresh);
    street->setObjectName(QStringLiteral("rcStreet"));
    QLineEdit* phone = _textField(&SettingsScreenState::rcPhone, hinted(QStringLiteral("Телефон")), refresh);
    phone->setObjectName(QStringLiteral("rcPhone"));
    // Wide enough for a whole number with its code, padding and border: 88 px showed its tail only.
    const int phoneWidth = phone->fontMetrics().horizontalAdvance(QStringLiteral("+998 00 000-00-00")) + 2 * 10 + 2 * 2 + 4;
    address->addWidget(sideBySide(street, phone, 0, phoneWidth));
    rows->addWidget(_addressFields);

    // The picked caption itself is the stored value, and picking it does not rebuild the preview.
    QWidget* lang = selectField({QStringLiteral("Русский"), QStringLiteral("O'zbekcha")}, _state.rcLang, [self](const QString& picked) {
        if (self)
            self->_state.rcLang = picked;
    }, 12.5);
    lang->setObjectName(QStringLiteral("rcLang"));
    QLineEdit* text = _textField(&SettingsScreenState::rcText, {.fontSize = 12.5}, refresh);
    text->setObjectName(QStringLiteral("rcText"));
    rows->addWidget(sideBySide(captioned(QStringLiteral("Язык чека"), lang), captioned(QStringLiteral("Печатать на чеке"), text), 120));

    _preview = new ReceiptPreview;
    rows->addWidget(_preview, 0, Qt::AlignHCenter);
    rows->addWidget(_saveButton(settingsSections()[6].searchTitle));
    // Brings the boxes and the sample in line with the opened state. Without this call both boxes
    // would stay visible, even with their switches off, until the first edit.
    _refreshReceipt();
    return card;
}
