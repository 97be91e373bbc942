#pragma once

// The venue settings page: the title bar ("‹ Ещё", "Настройки"), a search field and seven section
// cards (Компания, Общие, Администрирование, Заказы, Доставка, Безопасность, Чек). The interface
// settings are edited in the page and stored whole by any card's "Сохранить"; the company name and
// address, the service fee and the cash-shift switch act on the venue at once.

#include "app/printing/printer_ui.h"
#include "app/screens/settings/settings_controls.h"
#include "app/screens/settings/settings_state.h"

#include <QList>
#include <QWidget>

class AppState;
class PillToggle;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ReceiptPreview;
class RedrawingContent;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(AppState& app, QWidget* parent = nullptr);

    // The printer and discovery the receipt card's picker works with (the program's by default).
    void setPrinting(PrinterPickerOptions printing) { _printing = std::move(printing); }
    const SettingsScreenState& state() const { return _state; }

private:
    QWidget* _company();
    QWidget* _general();
    QWidget* _admin();
    QWidget* _orders();
    QWidget* _deliverySec();
    QWidget* _security();
    QWidget* _receipt();
    void _openPmSheet();
    void _changePassword();
    void _save(const QString& section);
    QWidget* _saveButton(const QString& section);
    // A switch row on a boolean of the page's state; `then` runs after the change.
    QWidget* _toggleRow(const QString& label, bool SettingsScreenState::* value, std::function<void()> then = {});
    // A one-line field on a text of the page's state; `then` runs after every edit.
    QLineEdit* _textField(QString SettingsScreenState::* value, const SettingsFieldOptions& options,
                          std::function<void()> then = {});
    // Shows the Wi-Fi and address fields while their switches are on and redraws the preview.
    void _refreshReceipt();
    void _applySearch();
    void _followApp();

    AppState& _app;
    SettingsScreenState _state;
    PrinterPickerOptions _printing;
    QList<QWidget*> _cards;  // in section order
    PillToggle* _cashShifts = nullptr;
    QLabel* _cafeId = nullptr;
    QWidget* _changePasswordLink = nullptr;
    QWidget* _ownerOnlyPassword = nullptr;
    RedrawingContent* _feeChips = nullptr;
    RedrawingContent* _sourceRows = nullptr;
    RedrawingContent* _methodRows = nullptr;
    QWidget* _wifiFields = nullptr;
    QWidget* _addressFields = nullptr;
    ReceiptPreview* _preview = nullptr;
};
