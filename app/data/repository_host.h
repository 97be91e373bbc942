#pragma once

// What the repository needs of the state that owns it. The repository fills the record lists of
// the bound venue and asks its owner to notify; the owner (AppState) implements RepositoryHost,
// so the repository never includes the state and the state is never a global.

#include "app/models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class AuthBackend;
class CallableFunctions;
class FileDialog;
class FileStorage;
namespace firestore {
class DocumentStore;
}

// The platform services the application runs on, handed in at construction. Tests pass the real
// embedded backends; the program passes what the host registered.
struct PlatformServices {
    firestore::DocumentStore* documents = nullptr;
    AuthBackend* auth = nullptr;
    FileStorage* files = nullptr;
    CallableFunctions* functions = nullptr;
    // The file-open dialog of the host (product photos); tests put in one that answers itself.
    FileDialog* fileDialog = nullptr;
};

// The per-venue lists that the live listeners replace, with the defaults a state starts with
// (and returns to when a venue is unbound).
struct VenueRecords {
    QList<QVariantMap> openChecks;  // stored open-check documents, each with "_docId"
    bool openChecksLoaded = false;
    qint64 openChecksRev = 0;
    bool employeesLoaded = false;
    QList<Category> categories;
    QList<Product> products;
    QList<Ingredient> ingredients;
    QList<QVariantMap> storages = defaultStorages();
    QList<Supplier> suppliers;
    QList<Employee> employees;
    QList<Hall> halls;
    QList<RestTable> tables;
    QList<ClientGroup> clientGroups = defaultClientGroups();
    QList<Client> clients;
    QList<Account> accounts = defaultAccounts();
    std::optional<Shift> currentShift;
    QList<Shift> closedShifts;  // newest first
    QList<TxItem> transactions;  // newest first
    QList<Receipt> receipts;     // newest first
    // Set by whoever changes a receipt of the list in memory (not a sale put in front): the next
    // receipts snapshot checks the whole list against the store.
    bool receiptsEditedInMemory = false;
    qint64 largestReceiptId = 0;  // the largest receipt number the receipts listener brought
    QList<Supply> supplies;      // newest first
    QList<QVariantMap> wastes;
    QList<QVariantMap> inventories;
    QList<QVariantMap> processings;
    QList<QVariantMap> promotions;
    QVariantMap uiSettings;
    std::optional<Employee> currentEmployee;

    static QList<QVariantMap> defaultStorages();
    static QList<ClientGroup> defaultClientGroups();
    static QList<Account> defaultAccounts();

    // Every per-venue list back to its default, so nothing of one venue can be written into the
    // next. Flags go back to "not loaded"; the open-checks revision moves on; the signed-in
    // employee stays (sign-out clears it).
    void resetVenueLists();
};

class RepositoryHost {
public:
    virtual ~RepositoryHost() = default;

    virtual VenueRecords& records() = 0;
    // Copies the venue's settings from its document (does not notify).
    virtual void applyCafe(const Cafe& cafe) = 0;
    // Rebuilds the day's statistics from `records().receipts` (does not notify).
    virtual void recomputeStatsFromReceipts() = 0;
    virtual void notifyListeners() = 0;
    // The venue is bound and its lists are loaded (or their time ran out).
    virtual void venueListsLoaded(const QString& cafeId) { (void)cafeId; }
    // Local time now; tests fix it.
    virtual QDateTime now() const = 0;
    // The real time in microseconds since the epoch; tests fix it.
    virtual qint64 microsSinceEpoch() const = 0;
};
