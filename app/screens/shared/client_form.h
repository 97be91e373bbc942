#pragma once

// The client form: the one sheet in which a client is created or edited, from the marketing
// screen and from the register's client tab. It asks for the name (required), gender, birthday,
// group, phone, card number, e-mail, comment and up to two delivery addresses. Saving writes
// through AppState (addClient, or saveClientProfile with the profile fields only), closes the
// sheet, shows its toast on the caller's screen and then hands the saved client to the caller.

#include "app/models.h"

#include <functional>
#include <optional>

class AppState;
class QWidget;

// The phone as stored: "+998 " and the trimmed text, or "+998 —" when nothing was typed. A
// "+998" typed in front of the number is not doubled.
QString clientPhoneFromField(const QString& text);
// The phone as the field shows it: every "+998 " taken out.
QString clientPhoneForField(const QString& phone);
// The group of a new client: the first group of exactly 5 %, else the first group, else "".
QString defaultClientGroup(const QList<ClientGroup>& groups);

// What the form's fields hold when it is saved.
struct ClientFormInput {
    QString name{};
    QString gender = QStringLiteral("М");
    QString birthday{};
    QString group{};
    QString phone{};
    QString card{};
    QString email{};
    QString comment{};
    QString address{};
    QString secondAddress{};
};

// The trimmed addresses that are not empty joined with " · "; none when both are empty.
std::optional<QString> clientAddressFrom(const QString& first, const QString& second);
// A new client with that id: the card typed, or id + 1000; empty texts give no value.
Client newClientFromForm(const ClientFormInput& input, qint64 id);
// Sets the profile fields of an edited client: an emptied card, birthday, phone or address keeps
// the old value, an emptied e-mail or comment removes it.
void applyClientForm(Client& client, const ClientFormInput& input);

// Opens the sheet ("Новый клиент", or "Клиент" with `existing`) over `context` and returns at
// once. `onSaved` runs once after a successful save, after the sheet has closed and the toast
// was shown, with the saved client; for a new client that is the record as AppState holds it
// (its id, card number and welcome bonus set). Closing the sheet without saving calls nothing; a
// client removed meanwhile (on another register) is not written again.
void showClientForm(QWidget* context, AppState& app, std::function<void(const Client&)> onSaved,
                    std::optional<Client> existing = std::nullopt);
