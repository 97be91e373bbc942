#pragma once

#include "cloud/firestore/api/error.h"

namespace grpc {
class Status;
}
namespace google::rpc {
class Status;
}

namespace firestore::remote {

// The gRPC status as our error: same code, the server's message.
Error errorFromStatus(const grpc::Status& status);
Error errorFromStatus(const google::rpc::Status& status);

}  // namespace firestore::remote
