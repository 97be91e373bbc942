#pragma once

// The client form: the sheet in which a cashier creates a client without leaving the register,
// or edits one. It asks for the name, the phone and the client group; only the name is
// required. Saving writes through AppState (addClient or saveClientProfile), closes the sheet,
// shows its toast on the caller's screen and then hands the saved client to the caller.

#include "app/models.h"

#include <functional>
#include <optional>

class AppState;
class QWidget;

// The phone as stored: "+998 " and the trimmed text, or "+998 —" when nothing was typed.
QString clientPhoneFromField(const QString& text);
// The phone as the field shows it: every "+998 " taken out.
QString clientPhoneForField(const QString& phone);
// The group of a new client: the first group of exactly 5 %, else the first group, else "".
QString defaultClientGroup(const QList<ClientGroup>& groups);

// Opens the sheet ("Новый клиент", or "Клиент" with `existing`) over `context` and returns at
// once. `onSaved` runs once after a successful save, after the sheet has closed and the toast
// was shown, with the saved client; for a new client that is the record as AppState holds it
// (its id, card number and welcome bonus set). Closing the sheet without saving calls nothing.
void showClientForm(QWidget* context, AppState& app, std::function<void(const Client&)> onSaved,
                    std::optional<Client> existing = std::nullopt);
