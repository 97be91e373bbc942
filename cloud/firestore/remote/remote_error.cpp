#include "cloud/firestore/remote/remote_error.h"

#include "google/rpc/status.pb.h"

#include <grpcpp/support/status.h>

namespace firestore::remote {

namespace {

Error makeError(int code, const std::string& message)
{
    // Codes beyond the known range (none exist today) are reported as Unknown.
    const bool known = code >= 0 && code <= int(ErrorCode::Unauthenticated);
    return Error{known ? ErrorCode(code) : ErrorCode::Unknown, QString::fromStdString(message)};
}

}  // namespace

Error errorFromStatus(const grpc::Status& status)
{
    return makeError(int(status.error_code()), status.error_message());
}

Error errorFromStatus(const google::rpc::Status& status)
{
    return makeError(status.code(), status.message());
}

}  // namespace firestore::remote
