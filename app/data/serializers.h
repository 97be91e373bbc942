#pragma once

// Conversion of every record to and from the map stored as its database document. Writers put
// integers as qint64, reals as double, absent optional values as a null QVariant, and every key
// always. Readers are lenient: a missing or null key takes its default, any number is taken for
// an integer (a double truncated toward zero) or a real. They fail, without handing out a partly
// filled record, when a required key is missing, a value has the wrong kind, or a number cannot
// be held (not finite, or beyond 64 bits).

#include "app/models.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <utility>

// A record read from a document, or why it could not be read.
template <class T>
class FromMapResult {
public:
    FromMapResult(T value) : _value(std::move(value)) {}
    static FromMapResult failure(QString error)
    {
        FromMapResult result;
        result._error = std::move(error);
        return result;
    }

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const& { return *_value; }
    T& value() & { return *_value; }
    T&& value() && { return std::move(*_value); }
    const T& operator*() const& { return *_value; }
    T& operator*() & { return *_value; }
    T&& operator*() && { return std::move(*_value); }
    const T* operator->() const { return &*_value; }
    T* operator->() { return &*_value; }
    // Empty when ok().
    const QString& error() const { return _error; }

private:
    FromMapResult() = default;
    std::optional<T> _value;
    QString _error;
};

// The text trimmed of surrounding white space; none when nothing remains or there was none.
std::optional<QString> nonEmpty(const std::optional<QString>& text);

QVariantMap categoryToMap(const Category& category);
FromMapResult<Category> categoryFromMap(const QVariantMap& map);

QVariantMap modificationToMap(const Modification& modification);
FromMapResult<Modification> modificationFromMap(const QVariantMap& map);

QVariantMap recipeItemToMap(const RecipeItem& item);
FromMapResult<RecipeItem> recipeItemFromMap(const QVariantMap& map);

QVariantMap productToMap(const Product& product);
FromMapResult<Product> productFromMap(const QVariantMap& map);

QVariantMap ingredientToMap(const Ingredient& ingredient);
FromMapResult<Ingredient> ingredientFromMap(const QVariantMap& map);

QVariantMap supplierToMap(const Supplier& supplier);
FromMapResult<Supplier> supplierFromMap(const QVariantMap& map);

QVariantMap supplyToMap(const Supply& supply);
FromMapResult<Supply> supplyFromMap(const QVariantMap& map);

QVariantMap hallToMap(const Hall& hall);
FromMapResult<Hall> hallFromMap(const QVariantMap& map);

QVariantMap tableToMap(const RestTable& table);
FromMapResult<RestTable> tableFromMap(const QVariantMap& map);

// "pin" is written empty whenever the record has a hash, so a plain PIN never sits beside it.
QVariantMap employeeToMap(const Employee& employee);
FromMapResult<Employee> employeeFromMap(const QVariantMap& map);

QVariantMap clientGroupToMap(const ClientGroup& group);
FromMapResult<ClientGroup> clientGroupFromMap(const QVariantMap& map);

QVariantMap clientToMap(const Client& client);
FromMapResult<Client> clientFromMap(const QVariantMap& map);

QVariantMap accountToMap(const Account& account);
FromMapResult<Account> accountFromMap(const QVariantMap& map);

// docId is neither written nor read: it is the document's id. "createdAt" is not written (the
// repository stores a server timestamp); it is read back as a local date-time.
QVariantMap txToMap(const TxItem& tx);
FromMapResult<TxItem> txFromMap(const QVariantMap& map);

// Times are ISO-8601 local time without a zone ("2024-05-01T09:30:00.000"). A missing or
// unparsable "openedAt" reads as `now`; a missing or unparsable "closedAt" as an open shift.
QVariantMap shiftToMap(const Shift& shift);
FromMapResult<Shift> shiftFromMap(const QVariantMap& map, const QDateTime& now = QDateTime::currentDateTime());

// "createdAt" is not written (the repository stores a server timestamp); it is read back as a
// local date-time. docId is neither written nor read.
QVariantMap receiptToMap(const Receipt& receipt);
FromMapResult<Receipt> receiptFromMap(const QVariantMap& map);

// The venue document holds no id of its own: cafeFromMap takes it first.
QVariantMap cafeToMap(const Cafe& cafe);
FromMapResult<Cafe> cafeFromMap(const QString& cafeId, const QVariantMap& map);
