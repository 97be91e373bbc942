// The defaults of the per-venue lists, and their reset when a venue is unbound.
#include "app/data/repository_host.h"

// These three default lists are used in three places: as the initial values of VenueRecords, as
// what resetVenueLists puts back, and as the records provisionOwnerAndCafe writes for a new venue.
// A change here reaches all of them. This list must keep at least one entry, because registration
// takes its first.
QList<QVariantMap> VenueRecords::defaultStorages()
{
    return {QVariantMap{{QStringLiteral("id"), qint64(1)},
                        {QStringLiteral("name"), QStringLiteral("Основной склад")},
                        {QStringLiteral("sum"), qint64(0)}}};
}

QList<ClientGroup> VenueRecords::defaultClientGroups()
{
    return {ClientGroup{1, QStringLiteral("Новые клиенты"), QStringLiteral("скидочная"), 0},
            ClientGroup{2, QStringLiteral("Постоянные"), QStringLiteral("скидочная"), 5},
            ClientGroup{3, QStringLiteral("VIP"), QStringLiteral("бонусная"), 10}};
}

QList<Account> VenueRecords::defaultAccounts()
{
    // completePayment finds the cash box by this exact name and the non-cash account by this exact
    // type. With other texts it finds no account and leaves the balance increment out without an
    // error.
    return {Account{1, QStringLiteral("Денежный ящик"), QStringLiteral("Наличные"), 0},
            Account{2, QStringLiteral("Расчетный счет"), QStringLiteral("Безналичный счет"), 0}};
}

void VenueRecords::resetVenueLists()
{
    // Lists are cleared and refilled in place, never swapped for new objects.
    const auto refill = [](auto& list, const auto& values) {
        list.clear();
        list.append(values);
    };
    employeesLoaded = false;
    employees.clear();
    openChecks.clear();
    openChecksLoaded = false;
    // Raised, not zeroed, so a reader comparing with a remembered revision sees a change, for
    // example 7 to 8.
    ++openChecksRev;
    currentShift.reset();
    closedShifts.clear();
    categories.clear();
    products.clear();
    ingredients.clear();
    refill(storages, defaultStorages());
    suppliers.clear();
    halls.clear();
    tables.clear();
    refill(clientGroups, defaultClientGroups());
    clients.clear();
    refill(accounts, defaultAccounts());
    transactions.clear();
    receipts.clear();
    largestReceiptId = 0;
    supplies.clear();
    wastes.clear();
    inventories.clear();
    processings.clear();
    promotions.clear();
    uiSettings.clear();
}
