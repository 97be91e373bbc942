// Staff accounts through the callable functions, and product photos through the file storage.
#include "app/data/repository.h"

#include "app/utils/pin_hash.h"
#include "cloud/functions/callable_functions.h"
#include "cloud/storage/file_storage.h"

#include <QHash>

using firestore::Error;
using firestore::ErrorCode;

namespace {

// Creates and removes staff accounts through the host's callable functions, and stores product
// photos in its file storage. Both services come from _services and may be null, so each method
// tests its pointer before use. The two account methods pack their arguments into a map, await one
// call and turn a failed call into the database's Error type, so callers handle one kind of error.
// The upload builds an object name under the bound venue and hands back what the storage returns,
// or nothing when there is no venue or no storage.
QVariant textOrNull(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

// The callable protocol's status names are the same canonical codes as the database's.
Error callError(const CallableError& error)
{
    // Built once, on the first failed call. The lookup is exact and case-sensitive.
    static const QHash<QString, ErrorCode> codes{
        {QStringLiteral("CANCELLED"), ErrorCode::Cancelled},
        {QStringLiteral("INVALID_ARGUMENT"), ErrorCode::InvalidArgument},
        {QStringLiteral("DEADLINE_EXCEEDED"), ErrorCode::DeadlineExceeded},
        {QStringLiteral("NOT_FOUND"), ErrorCode::NotFound},
        {QStringLiteral("ALREADY_EXISTS"), ErrorCode::AlreadyExists},
        {QStringLiteral("PERMISSION_DENIED"), ErrorCode::PermissionDenied},
        {QStringLiteral("RESOURCE_EXHAUSTED"), ErrorCode::ResourceExhausted},
        {QStringLiteral("FAILED_PRECONDITION"), ErrorCode::FailedPrecondition},
        {QStringLiteral("ABORTED"), ErrorCode::Aborted},
        {QStringLiteral("OUT_OF_RANGE"), ErrorCode::OutOfRange},
        {QStringLiteral("UNIMPLEMENTED"), ErrorCode::Unimplemented},
        {QStringLiteral("INTERNAL"), ErrorCode::Internal},
        {QStringLiteral("UNAVAILABLE"), ErrorCode::Unavailable},
        {QStringLiteral("DATA_LOSS"), ErrorCode::DataLoss},
        {QStringLiteral("UNAUTHENTICATED"), ErrorCode::Unauthenticated},
    };
    // A status not in the table becomes Unknown, but its name survives in the text: status
    // "NOT_FOUND" with message "no such user" reads "NOT_FOUND: no such user".
    return Error{codes.value(error.status, ErrorCode::Unknown), error.status + QStringLiteral(": ") + error.message};
}

// A host that serves no callable functions: as if none were deployed.
Error functionsMissing()
{
    return Error{ErrorCode::Unimplemented, QStringLiteral("callable functions are not available")};
}

}  // namespace

QCoro::Task<Error> FirestoreRepository::createEmployee(QString login, QString name, QString password, QString phone,
                                                       QString pin, QString role)
{
    // With no venue bound, no call is made and the result is the same empty Error that means
    // success.
    if (!_cafeId)
        co_return Error{};
    std::optional<QString> salt;
    std::optional<QString> hash;
    // The PIN is hashed here, so the call carries only the salt and the hash, not the PIN itself.
    // An empty PIN leaves both unset, and textOrNull sends them as null rather than as empty text.
    if (!pin.isEmpty()) {
        salt = newPinSalt();
        hash = hashPin(*salt, pin);
    }
    CallableFunctions* functions = _services.functions;
    if (!functions)
        co_return functionsMissing();
    const QVariantMap data{{QStringLiteral("cafeId"), *_cafeId},   {QStringLiteral("login"), login},
                           {QStringLiteral("password"), password}, {QStringLiteral("name"), name},
                           {QStringLiteral("role"), role},         {QStringLiteral("phone"), phone},
                           {QStringLiteral("pinSalt"), textOrNull(salt)},
                           {QStringLiteral("pinHash"), textOrNull(hash)}};
    const CallableResult result = co_await functions->call(QStringLiteral("createEmployee"), data);
    co_return result.ok() ? Error{} : callError(result.error);
}

QCoro::Task<Error> FirestoreRepository::deleteEmployee(QString uid)
{
    CallableFunctions* functions = _services.functions;
    if (!functions)
        co_return functionsMissing();
    // With no venue bound, value_or puts in an empty cafeId instead of reading an empty optional;
    // the call still goes out.
    const QVariantMap data{{QStringLiteral("cafeId"), _cafeId.value_or(QString())}, {QStringLiteral("uid"), uid}};
    const CallableResult result = co_await functions->call(QStringLiteral("deleteEmployee"), data);
    co_return result.ok() ? Error{} : callError(result.error);
}

QCoro::Task<std::optional<QString>> FirestoreRepository::uploadImageBytes(QByteArray bytes)
{
    // A null result covers both cases: no venue to name the folder after, and a host without file
    // storage.
    if (!_cafeId || !_services.files)
        co_return std::nullopt;
    // Microseconds and a random part: two uploads, also from two registers at one moment, never
    // share a name and overwrite each other's picture.
    const QString object = QStringLiteral("cafes/%1/products/%2-%3.jpg")
                               .arg(*_cafeId)
                               .arg(_host.microsSinceEpoch())
                               .arg(firestore::newDocumentId());
    // The stored content type is JPEG whatever the picture's real format.
    co_return co_await _services.files->upload(object, bytes, QStringLiteral("image/jpeg"));
}
