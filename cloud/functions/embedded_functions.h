#pragma once

#include "cloud/auth/local_accounts.h"
#include "cloud/firestore/api/firestore.h"
#include "cloud/functions/callable_functions.h"

class AuthBackend;
namespace firestore {
class DocumentStore;
}

// The staff-account functions served on the register itself in embedded mode, doing what the
// project's server side does: "createEmployee" makes the staff member's sign-in account (its
// address built from login, venue and the staff domain) and the employee document under the
// venue; "deleteEmployee" removes both. Only the venue's owner, or one of its employees whose role
// manages staff, may call them; only an owner gives the owner role, and no call removes the
// venue's owner, the caller, or anyone who is not staff of that venue.
class EmbeddedFunctions : public CallableFunctions {
public:
    // accountsFile: the local account file that the embedded sign-in uses.
    EmbeddedFunctions(const QString& accountsFile, AuthBackend* auth, firestore::DocumentStore* store,
                      QString staffEmailDomain);

    QCoro::Task<CallableResult> call(QString name, QVariantMap data) override;

private:
    QCoro::Task<CallableResult> createEmployee(QVariantMap data);
    QCoro::Task<CallableResult> deleteEmployee(QVariantMap data);
    // What the signed-in user may do with the staff of this venue.
    enum class Standing { None, Manager, Owner };
    QCoro::Task<Standing> standingOf(firestore::DocumentReference cafe, QVariantMap venue);

    LocalAccounts accounts_;
    bool accountsOpen_ = false;
    AuthBackend* auth_;
    firestore::DocumentStore* store_;
    QString staffEmailDomain_;
};
