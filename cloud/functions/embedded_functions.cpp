/*
 * Creates and removes staff accounts in a local account file and document store. call() checks for
 * a signed-in user and usable storage, then dispatches by name; both handlers validate their
 * arguments, load the venue and ask managesStaff() before they change anything. The account in
 * accounts_ and the employee document share one uid, and the order of steps keeps them paired:
 * creation makes the account first and takes it back if the document fails, deletion removes the
 * document first.
 */
#include "cloud/functions/embedded_functions.h"

#include "cloud/auth/auth_backend.h"
#include "cloud/auth/staff_email.h"
#include "cloud/firestore/api/firestore.h"

namespace {

CallableResult failure(const char* status, const QString& message)
{
    return CallableResult{{}, CallableError{QString::fromLatin1(status), message}};
}

// A text argument: missing and null read as empty; any other type is refused.
bool textArgument(const QVariantMap& data, const QString& key, QString* value)
{
    const QVariant v = data.value(key);
    if (!v.isValid() || v.isNull()) {
        // clear() leaves a null string, not just an empty one; textOrNull() depends on the
        // difference.
        value->clear();
        return true;
    }
    if (v.typeId() != QMetaType::QString)
        return false;
    *value = v.toString();
    return true;
}

// An omitted text is stored as null, while an empty text that was sent stays an empty text.
QVariant textOrNull(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

const char* statusForAuthError(const AuthError& error)
{
    if (error.code == QLatin1String(autherror::kEmailAlreadyInUse))
        return "ALREADY_EXISTS";
    if (error.code == QLatin1String(autherror::kInvalidEmail) || error.code == QLatin1String(autherror::kWeakPassword)
        || error.code == QLatin1String(autherror::kMissingPassword))
        return "INVALID_ARGUMENT";
    // Codes not listed above reach the caller as INTERNAL; createEmployee() passes the original
    // message along.
    return "INTERNAL";
}

}  // namespace

EmbeddedFunctions::EmbeddedFunctions(const QString& accountsFile, AuthBackend* auth, firestore::DocumentStore* store,
                                     QString staffEmailDomain)
    : auth_(auth), store_(store), staffEmailDomain_(std::move(staffEmailDomain))
{
    // A failed open is only remembered here; call() then answers UNAVAILABLE. auth and store are
    // not owned and may be null, which call() checks as well.
    accountsOpen_ = accounts_.open(accountsFile);
}

QCoro::Task<CallableResult> EmbeddedFunctions::call(QString name, QVariantMap data)
{
    // The sign-in check comes first, so without a user even an unknown name gives UNAUTHENTICATED.
    // The handlers rely on auth_ and store_ being set.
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
    // InvalidArgument points to the caller's cafeId, the only input to this read; other errors are
    // reported as internal.
    if (!venue.ok())
        co_return failure(venue.error.code == firestore::ErrorCode::InvalidArgument ? "INVALID_ARGUMENT" : "INTERNAL",
                          venue.error.message);
    if (!venue.value.exists)
        co_return failure("NOT_FOUND", QStringLiteral("no venue ") + cafeId);
    if (!co_await managesStaff(cafe, venue.value.data))
        co_return failure("PERMISSION_DENIED", QStringLiteral("only the venue's owner or manager may add staff"));

    const QString email = staffSignInEmail(login, cafeId, staffEmailDomain_);
    // The account has to exist before the document, because its uid becomes the document's id and
    // its uid field.
    const AuthResult<AuthUser> account = co_await accounts_.create(email, password);
    if (!account.ok())
        co_return failure(statusForAuthError(account.error), account.error.message);
    const QString uid = account.value.uid;

    // A new record id is the largest id among the venue's employees plus one.
    const firestore::CollectionReference employees = cafe.collection(QStringLiteral("employees"));
    const auto listed = co_await employees.get();
    // Employees with ids 3 and 7 give 8, and an empty list gives 1. A document without an id reads
    // as 0 and does not raise the result.
    qint64 nextId = 1;
    if (listed.ok()) {
        for (const auto& doc : listed.value.documents)
            nextId = std::max(nextId, doc.data.value(QStringLiteral("id")).toLongLong() + 1);
    }

    // The numbers are qint64 so that they count as integers in write_applier.cpp, where a later
    // increment would replace a value of type int instead of adding to it.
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
    const firestore::DocumentReference employeeDoc = employees.doc(uid);
    // A failed listing is carried into written, so it skips the write and takes the same way out
    // as a failed write, removing the account.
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
    // The reference is checked before the store is read, so a cafeId or uid that cannot name a
    // document is reported as an invalid argument.
    if (!employee.isValid())
        co_return failure("INVALID_ARGUMENT", employee.error().message);
    const auto venue = co_await cafe.get();
    if (!venue.ok())
        co_return failure("INTERNAL", venue.error.message);
    // A missing venue and a missing right give the same answer, unlike in createEmployee(), which
    // reports NOT_FOUND for the first.
    if (!venue.value.exists || !co_await managesStaff(cafe, venue.value.data))
        co_return failure("PERMISSION_DENIED", QStringLiteral("only the venue's owner or manager may remove staff"));
    // If this fails, the account is still there and the call can be repeated; removing the account
    // first could leave a document with no account.
    const firestore::Error removed = co_await employee.remove();
    if (!removed.ok())
        co_return failure("INTERNAL", removed.message);
    accounts_.remove(uid);
    co_return CallableResult{QVariant(), {}};
}

QCoro::Task<bool> EmbeddedFunctions::managesStaff(firestore::DocumentReference cafe, QVariantMap venue)
{
    const std::optional<AuthUser> caller = auth_->currentUser();
    if (!caller)
        co_return false;
    if (venue.value(QStringLiteral("ownerUid")).toString() == caller->uid)
        co_return true;
    // createEmployee() names employee documents by uid, so the caller's own record is read
    // directly, without a search. A failed read counts as no permission.
    const auto self = co_await cafe.collection(QStringLiteral("employees")).doc(caller->uid).get();
    if (!self.ok() || !self.value.exists)
        co_return false;
    // The roles that open the staff page.
    const QString role = self.value.data.value(QStringLiteral("role")).toString();
    co_return role == QStringLiteral("Владелец") || role == QStringLiteral("Управляющий");
}
