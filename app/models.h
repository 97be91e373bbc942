#pragma once

// The records of a venue's data. Every record is a plain value: the lists of the app state are
// replaced whole on every database snapshot, so screens keep ids or copies, never references
// into a list. Money is a whole number of sum in 64 bits; quantities, stock and recipe weights
// are doubles; percentages are whole numbers. Conversion to and from documents lives in
// app/data/serializers.

#include "app/utils/exact_math.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// amount × factor (a price times a quantity or a share) rounded to a whole number, halves away
// from zero. Saturates at the 64-bit range; a factor that is not finite gives 0.
qint64 roundedProduct(qint64 amount, double factor);

// The largest whole number that every peer (a JavaScript client among them) holds exactly. Amounts
// and counters read from documents stay within ±this.
inline constexpr qint64 kLargestSafeInteger = qint64(1) << 53;


// numerator ÷ denominator rounded to a whole number, halves away from zero; 0 when the
// denominator is 0; saturates at the 64-bit range.
qint64 roundedQuotient(qint64 numerator, qint64 denominator);

struct Category {
    qint64 id = 0;
    QString name;
    qint64 color = 0xFF9C9A92;  // ARGB
    bool hidden = false;

    friend bool operator==(const Category&, const Category&) = default;
};

struct Modification {
    QString name;

    friend bool operator==(const Modification&, const Modification&) = default;
};

// One ingredient of a recipe, in grams or millilitres per unit of the product (pieces for an
// ingredient counted in "шт").
struct RecipeItem {
    qint64 ingredientId = 0;
    double brutto = 0;
    double netto = 0;

    friend bool operator==(const RecipeItem&, const RecipeItem&) = default;
};

struct Product {
    qint64 id = 0;
    QString name;
    qint64 categoryId = 0;  // 0: no category
    QString type = QStringLiteral("product");  // "product", or "dish" for a dish with a recipe
    std::optional<QString> workshop;
    qint64 price = 0;
    qint64 cost = 0;
    QString photo = QStringLiteral("📦");
    std::optional<QString> imagePath;
    std::optional<QList<Modification>> modifications;
    std::optional<QList<RecipeItem>> recipe;
    bool noDiscount = false;
    bool byWeight = false;
    std::optional<QString> barcode;  // trimmed, never empty

    // Markup in percent over the cost price; 0 without a cost price.
    qint64 markup() const;

    friend bool operator==(const Product&, const Product&) = default;
};

struct Ingredient {
    qint64 id = 0;
    QString name;
    QString unit = QStringLiteral("шт");
    double stock = 0;
    qint64 costPerUnit = 0;
    double limit = 0;  // low-stock threshold

    qint64 stockValue() const;

    friend bool operator==(const Ingredient&, const Ingredient&) = default;
};

struct Supplier {
    qint64 id = 0;
    QString name;
    QString phone;
    qint64 suppliesCount = 0;
    qint64 suppliesSum = 0;
    qint64 debt = 0;

    friend bool operator==(const Supplier&, const Supplier&) = default;
};

// A goods receipt.
struct Supply {
    qint64 id = 0;
    QString date;
    QString supplier;
    QString storage;
    QString items;
    qint64 sum = 0;
    qint64 debt = 0;
    QString status;

    friend bool operator==(const Supply&, const Supply&) = default;
};

struct Hall {
    qint64 id = 0;
    QString name;

    friend bool operator==(const Hall&, const Hall&) = default;
};

struct RestTable {
    qint64 id = 0;
    qint64 hallId = 0;
    QString name;
    qint64 seats = 4;
    qint64 hourlyRate = 0;  // rent per hour; 0 for an ordinary table

    friend bool operator==(const RestTable&, const RestTable&) = default;
};

struct Employee {
    qint64 id = 0;
    QString name;
    QString role = QStringLiteral("Официант");
    QString pin;  // plain PIN of records stored before hashing; empty once a hash is set
    QString phone;
    std::optional<QString> login;
    std::optional<QString> lastLogin;
    qint64 revenue = 0;
    qint64 checks = 0;
    std::optional<QString> uid;  // authentication user id, also the document id
    bool active = true;
    std::optional<QString> pinSalt;
    std::optional<QString> pinHash;

    QString initials() const;
    bool hasPin() const;
    // New salt and hash for the PIN; clears the plain PIN. Changes the record only.
    void setPin(const QString& newPin);
    bool matchesPin(const QString& entered) const;

    friend bool operator==(const Employee&, const Employee&) = default;
};

struct ClientGroup {
    qint64 id = 0;
    QString name;
    QString type = QStringLiteral("скидочная");  // or "бонусная"
    qint64 percent = 0;

    friend bool operator==(const ClientGroup&, const ClientGroup&) = default;
};

struct Client {
    qint64 id = 0;
    QString name;
    QString phone;
    QString group;  // the group's name
    QString card;
    qint64 totalSpent = 0;
    qint64 bonus = 0;
    qint64 debt = 0;
    std::optional<QString> birthday;
    std::optional<QString> gender;
    std::optional<QString> email;
    std::optional<QString> comment;
    std::optional<QString> address;

    QString initials() const;

    friend bool operator==(const Client&, const Client&) = default;
};

struct Account {
    qint64 id = 0;
    QString name;  // the cash box is "Денежный ящик"
    QString type = QStringLiteral("Наличные");  // or "Безналичный счет"
    qint64 balance = 0;

    friend bool operator==(const Account&, const Account&) = default;
};

// A money transaction.
struct TxItem {
    qint64 id = 0;
    QString date;
    QString type = QStringLiteral("расход");  // "расход", "доход" or "перевод"
    QString category;
    QString comment;
    qint64 amount = 0;  // expenses are negative
    QString account;    // the account's name
    std::optional<QString> docId;
    // The stored server time of the booking (local); none until the stored document has one.
    // The date text has no year, so reports that need one go by this.
    std::optional<QDateTime> createdAt;

    friend bool operator==(const TxItem&, const TxItem&) = default;
};

// A cash shift; its times are local.
struct Shift {
    qint64 id = 0;
    QDateTime openedAt;
    QString openedBy;
    qint64 openingCash = 0;
    std::optional<QDateTime> closedAt;  // none while the shift is open
    std::optional<QString> closedBy;
    qint64 countedCash = 0;
    qint64 expectedCash = 0;
    qint64 revenue = 0;
    qint64 profit = 0;
    qint64 checks = 0;
    qint64 cash = 0;
    qint64 card = 0;
    qint64 bonus = 0;
    qint64 debt = 0;
    qint64 debtRepaid = 0;

    // "45 мин" or "2 ч 5 мин", up to closedAt or, while open, up to now.
    QString durationLabel(const QDateTime& now = QDateTime::currentDateTime()) const;
    qint64 avgCheck() const;

    friend bool operator==(const Shift&, const Shift&) = default;
};

// A sold check.
struct Receipt {
    qint64 id = 0;  // the receipt number
    QString time;
    QString waiter;
    qint64 sum = 0;
    QString payment;
    QString items;
    qint64 profit = 0;
    QString status = QStringLiteral("Закрыт");  // or "Возврат"
    std::optional<QDateTime> createdAt;
    std::optional<QString> docId;
    // The tender split; none on receipts stored before it existed.
    std::optional<qint64> payCash;
    std::optional<qint64> payCard;
    std::optional<qint64> payBonus;
    std::optional<qint64> payDebt;
    std::optional<qint64> clientId;
    std::optional<qint64> bonusEarned;
    std::optional<QList<QVariantMap>> stockConsumed;  // {"id": ingredient id, "amt": amount}

    friend bool operator==(const Receipt&, const Receipt&) = default;
};

// The venue.
struct Cafe {
    QString cafeId;
    QString ownerUid;
    QString name;
    QString spot;
    QString address;
    std::optional<QString> code;  // six-digit staff sign-in code
    QString currency = QStringLiteral("СУМ");
    QString timezone = QStringLiteral("Asia/Samarkand");
    qint64 serviceFeePct = 0;
    qint64 earnPct = 5;
    qint64 welcome = 0;
    qint64 maxPayPct = 50;
    bool cashShiftsEnabled = true;

    friend bool operator==(const Cafe&, const Cafe&) = default;
};

// A line of an open check; the product is a copy.
struct OrderLine {
    Product product;
    double qty = 1;
    std::optional<QString> comment;
    std::optional<QString> modification;

    qint64 total() const;

    friend bool operator==(const OrderLine&, const OrderLine&) = default;
};

// The element of the register's open-orders tab; nothing creates one.
struct OpenOrder {
    friend bool operator==(const OpenOrder&, const OpenOrder&) = default;
};
