#pragma once

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

// The callable functions of the Firebase project ("createEmployee", "deleteEmployee"), as the host
// offers them to the application. Calls start and complete on the UI thread.

struct CallableError {
    // Empty when the call succeeded; otherwise the status of the callable protocol:
    // "INVALID_ARGUMENT", "UNAUTHENTICATED", "NOT_FOUND", "ALREADY_EXISTS", "UNAVAILABLE", ...
    QString status;
    QString message;

    bool ok() const { return status.isEmpty(); }
};

struct CallableResult {
    QVariant data;  // the function's result: null, bool, number, text, list or map
    CallableError error;
    bool ok() const { return error.ok(); }
};

class CallableFunctions {
public:
    static constexpr const char* kServiceName = "functions";
    virtual ~CallableFunctions() = default;

    // Calls the function with the data (a map whose values may be null) and waits for its result.
    virtual QCoro::Task<CallableResult> call(QString name, QVariantMap data) = 0;
};
