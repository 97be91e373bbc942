/*
 * Serves the staff functions in-process over two separate stores, the local accounts and the
 * document store, which share no transaction. call() checks the sign-in and both stores, then
 * dispatches by name. Each function validates its arguments, loads the venue and asks standingOf()
 * for the caller's rights before it changes anything. The order of the changes stands in for a
 * transaction: creation makes the account first and takes it back if the document fails, while
 * deletion removes the document first and the account last.
 */
#include "cloud/functions/embedded_functions.h"

#include "cloud/auth/auth_backend.h"
#include "cloud/auth/staff_email.h"
#include "cloud/firestore/api/firestore.h"

namespace {

// This text is compared exactly with the role stored in employee documents, so changing it would
// stop existing owner records from being recognized.
QString ownerRole()
{
    return QStringLiteral("Владелец");
}

CallableResult failure(const char* status, const QString& message)
{
    return CallableResult{{}, CallableError{QString::fromLatin1(status), message}};
}

// A text argument: missing and null read as empty; any other type is refused.
bool textArgument(const QVariantMap& data, const QString& key, QString* value)
{
    const QVariant v = data.value(key);
    if (!v.isValid() || v.isNull()) {
        // clear() leaves a null string, not merely an empty one; textOrNull() relies on that
        // difference.
        value->clear();
        return true;
    }
    // No conversion is attempted: a phone sent as the number 5 is refused, not read as "5".
    if (v.typeId() != QMetaType::QString)
        return false;
    *value = v.toString();
    return true;
}

// Keeps "not given" apart from "given as empty": a missing pinHash is stored as null, while "" is
// stored as an empty text.
QVariant textOrNull(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

// Errors the caller can correct get their own status; any other code becomes INTERNAL.
const char* statusForAuthError(const AuthError& error)
{
    if (error.code == QLatin1String(autherror::kEmailAlreadyInUse))
        return "ALREADY_EXISTS";
    if (error.code == QLatin1String(autherror::kInvalidEmail) || error.code == QLatin1String(autherror::kWeakPassword)
        || error.code == QLatin1String(autherror::kMissingPassword))
        return "INVALID_ARGUMENT";
    return "INTERNAL";
}

}  // namespace

EmbeddedFunctions::EmbeddedFunctions(const QString& accountsFile, AuthBackend* auth, firestore::DocumentStore* store,
                                     QString staffEmailDomain)
    : auth_(auth), store_(store), staffEmailDomain_(std::move(staffEmailDomain))
{
    // A failed open does not stop construction; it is remembered, and call() then answers
    // UNAVAILABLE.
    accountsOpen_ = accounts_.open(accountsFile);
}

QCoro::Task<CallableResult> EmbeddedFunctions::call(QString name, QVariantMap data)
{
    // The functions below use auth_ and store_ without null checks of their own, so these two
    // tests must stay ahead of the dispatch.
    if (!auth_ || !auth_->currentUser())
        co_return failure("UNAUTHENTICATED", QStringLiteral("The function must be called while authenticated."));
    if (!accountsOpen_ || !store_)
        co_return failure("UNAVAILABLE", QStringLiteral("local accounts or database unavailable"));
    if (name == QStringLiteral("createEmployee"))
        co_return co_await createEmployee(std::move(data));
    if (name == QStringLiteral("deleteEmployee"))
        co_return co_await deleteEmployee(std::move(data));
    co_return failure("NOT_FOUND", QStringLiteral("no function named ") + name);
}

QCoro::Task<CallableResult> EmbeddedFunctions::createEmployee(QVariantMap data)
{
    QString cafeId, login, password, name, role, phone, pinSalt, pinHash;
    // The chain stops at the first argument of a wrong type and leaves the later ones unread,
    // which is harmless because the call is then refused. The password is not checked here: the
    // account creation judges it, and statusForAuthError() translates the answer.
    const bool typesOk = textArgument(data, QStringLiteral("cafeId"), &cafeId)
        && textArgument(data, QStringLiteral("login"), &login)
        && textArgument(data, QStringLiteral("password"), &password)
        && textArgument(data, QStringLiteral("name"), &name) && textArgument(data, QStringLiteral("role"), &role)
        && textArgument(data, QStringLiteral("phone"), &phone)
        && textArgument(data, QStringLiteral("pinSalt"), &pinSalt)
        && textArgument(data, QStringLiteral("pinHash"), &pinHash);
    if (!typesOk || cafeId.isEmpty() || login.trimmed().isEmpty())
        co_return failure("INVALID_ARGUMENT", QStringLiteral("cafeId and login are required texts"));

    firestore::Firestore db(store_);
    const firestore::DocumentReference cafe = db.collection(QStringLiteral("cafes")).doc(cafeId);
    const auto venue = co_await cafe.get();
    if (!venue.ok())
        co_return failure(venue.error.code == firestore::ErrorCode::InvalidArgument ? "INVALID_ARGUMENT" : "INTERNAL",
                          venue.error.message);
    if (!venue.value.exists)
        co_return failure("NOT_FOUND", QStringLiteral("no venue ") + cafeId);
    // The venue's data, already loaded, is passed along so that the owner can be recognized
    // without a second read.
    const Standing caller = co_await standingOf(cafe, venue.value.data);
    if (caller == Standing::None)
        co_return failure("PERMISSION_DENIED", QStringLiteral("only the venue's owner or manager may add staff"));
    // A manager gets past the check above and may give any role but this one.
    if (role == ownerRole() && caller != Standing::Owner)
        co_return failure("PERMISSION_DENIED", QStringLiteral("only an owner may give the owner role"));

    // The sign-in address is derived, not supplied by the caller. Creating the account is the
    // first change made, so every refusal above leaves nothing to undo.
    const QString email = staffSignInEmail(login, cafeId, staffEmailDomain_);
    const AuthResult<AuthUser> account = co_await accounts_.create(email, password);
    if (!account.ok())
        co_return failure(statusForAuthError(account.error), account.error.message);
    const QString uid = account.value.uid;

    // A new record id is the largest id among the venue's employees plus one.
    const firestore::CollectionReference employees = cafe.collection(QStringLiteral("employees"));
    const auto listed = co_await employees.get();
    // Ids 3 and 7 give 8, and a venue without employees gives 1. A document without an id reads as
    // 0 and so cannot raise the result above 1.
    qint64 nextId = 1;
    if (listed.ok()) {
        for (const auto& doc : listed.value.documents)
            nextId = std::max(nextId, doc.data.value(QStringLiteral("id")).toLongLong() + 1);
    }

    // The store keeps value types, so the qint64 zeros make these counters integers from the
    // start. An empty role falls back to the default here, after the owner check, which it cannot
    // match.
    const firestore::Document employee{
        {QStringLiteral("id"), nextId},
        {QStringLiteral("name"), name},
        {QStringLiteral("role"), role.isEmpty() ? QStringLiteral("Официант") : role},
        {QStringLiteral("pin"), QString()},
        {QStringLiteral("pinSalt"), textOrNull(pinSalt)},
        {QStringLiteral("pinHash"), textOrNull(pinHash)},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("login"), login},
        {QStringLiteral("lastLogin"), QVariant()},
        {QStringLiteral("revenue"), qint64(0)},
        {QStringLiteral("checks"), qint64(0)},
        {QStringLiteral("uid"), uid},
        {QStringLiteral("active"), true},
    };
    // The account's uid is the document's key; standingOf() and deleteEmployee() find the record
    // by it without a query.
    const firestore::DocumentReference employeeDoc = employees.doc(uid);
    // Starting from the listing's error sends a failed listing down the same path as a failed
    // write: set() is skipped and the account is taken back. Returning early on a failed listing
    // would leave the account behind.
    firestore::Error written = listed.error;
    if (listed.ok())
        written = co_await employeeDoc.set(employee);
    if (!written.ok()) {
        // Without its document the account could never sign in: take it back so a retry works.
        accounts_.remove(uid);
        co_return failure("INTERNAL", written.message);
    }
    co_return CallableResult{QVariantMap{{QStringLiteral("uid"), uid}}, {}};
}

QCoro::Task<CallableResult> EmbeddedFunctions::deleteEmployee(QVariantMap data)
{
    QString cafeId, uid;
    if (!textArgument(data, QStringLiteral("cafeId"), &cafeId) || !textArgument(data, QStringLiteral("uid"), &uid)
        || cafeId.isEmpty() || uid.isEmpty())
        co_return failure("INVALID_ARGUMENT", QStringLiteral("cafeId and uid are required texts"));

    firestore::Firestore db(store_);
    const firestore::DocumentReference cafe = db.collection(QStringLiteral("cafes")).doc(cafeId);
    const firestore::DocumentReference employee = cafe.collection(QStringLiteral("employees")).doc(uid);
    // Ids that cannot form a document path are refused before the first read.
    if (!employee.isValid())
        co_return failure("INVALID_ARGUMENT", employee.error().message);
    const auto venue = co_await cafe.get();
    if (!venue.ok())
        co_return failure("INTERNAL", venue.error.message);
    // standingOf() runs only if the venue exists. A missing venue gets the same answer as missing
    // rights, whereas createEmployee() reports it as NOT_FOUND.
    if (!venue.value.exists || co_await standingOf(cafe, venue.value.data) == Standing::None)
        co_return failure("PERMISSION_DENIED", QStringLiteral("only the venue's owner or manager may remove staff"));
    // The account goes only when it is staff of this very venue, and never the owner's or the caller's.
    if (uid == auth_->currentUser()->uid)
        co_return failure("FAILED_PRECONDITION", QStringLiteral("callers cannot remove themselves"));
    const QString ownerOnly = QStringLiteral("the venue's owner cannot be removed");
    // A venue without an ownerUid reads as an empty text, which cannot equal uid because empty
    // ones were refused above.
    if (uid == venue.value.data.value(QStringLiteral("ownerUid")).toString())
        co_return failure("PERMISSION_DENIED", ownerOnly);
    const auto record = co_await employee.get();
    if (!record.ok())
        co_return failure("INTERNAL", record.error.message);
    // This lookup ties the uid to the venue. Without it, a caller with rights in one venue could
    // have the account of another venue's employee removed below.
    if (!record.value.exists)
        co_return failure("NOT_FOUND", QStringLiteral("no employee with this uid in the venue"));
    // Covers employees who hold the owner role without being the venue's ownerUid; even another
    // owner cannot remove them.
    if (record.value.data.value(QStringLiteral("role")).toString() == ownerRole())
        co_return failure("PERMISSION_DENIED", ownerOnly);
    // If this fails, the account is still there and the record can still be found, so the call can
    // be repeated. With the account removed first, a failure here would leave a record whose
    // account is gone.
    const firestore::Error removed = co_await employee.remove();
    if (!removed.ok())
        co_return failure("INTERNAL", removed.message);
    accounts_.remove(uid);
    co_return CallableResult{QVariant(), {}};
}

// Both parameters are taken by value so that the coroutine holds its own copies while it is
// suspended on the read.
QCoro::Task<EmbeddedFunctions::Standing> EmbeddedFunctions::standingOf(firestore::DocumentReference cafe,
                                                                        QVariantMap venue)
{
    const std::optional<AuthUser> caller = auth_->currentUser();
    if (!caller)
        co_return Standing::None;
    // The venue's own ownerUid decides first, so its owner needs no employee document.
    if (venue.value(QStringLiteral("ownerUid")).toString() == caller->uid)
        co_return Standing::Owner;
    const auto self = co_await cafe.collection(QStringLiteral("employees")).doc(caller->uid).get();
    // A failed read counts as no standing, so a store error denies the action and never grants it.
    if (!self.ok() || !self.value.exists)
        co_return Standing::None;
    // The roles that open the staff page.
    const QString role = self.value.data.value(QStringLiteral("role")).toString();
    // An employee document with this role gives the same standing as being the venue's ownerUid.
    // The comparison is exact, so a waiter, an empty role or a different spelling ends as None.
    if (role == ownerRole())
        co_return Standing::Owner;
    co_return role == QStringLiteral("Управляющий") ? Standing::Manager : Standing::None;
}
