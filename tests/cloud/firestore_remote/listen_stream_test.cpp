// The Listen stream against a server of the test's own on loopback that answers Listen with a
// message that cannot be parsed and keeps the call open: the client ends the call and opens a
// new one instead of waiting on it for ever.
#include "cloud/firestore/remote/remote_client.h"
#include "tests/support/run_task.h"

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <atomic>

using namespace firestore;
using namespace firestore::remote;
using testsupport::waitUntil;

namespace {

// Sends one unreadable message (a field that claims 127 bytes and has none), then waits.
class GarbageListen final : public grpc::ServerGenericBidiReactor {
public:
    GarbageListen()
    {
        static const char bytes[] = "\x12\x7f";
        grpc::Slice slice(bytes, 2);
        garbage_ = grpc::ByteBuffer(&slice, 1);
        StartRead(&request_);
        StartWrite(&garbage_);
    }

    void OnReadDone(bool ok) override
    {
        if (ok)
            StartRead(&request_);
        else
            finish(grpc::Status::OK);
    }
    void OnCancel() override { finish(grpc::Status::CANCELLED); }
    void OnDone() override { delete this; }

private:
    void finish(const grpc::Status& status)
    {
        if (!finished_.exchange(true))
            Finish(status);
    }

    grpc::ByteBuffer request_;
    grpc::ByteBuffer garbage_;
    std::atomic<bool> finished_{false};
};

class GarbageServer final : public grpc::CallbackGenericService {
public:
    std::atomic<int> listenCalls{0};

    grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* context) override
    {
        if (context->method() == "/google.firestore.v1.Firestore/Listen")
            ++listenCalls;
        return new GarbageListen();
    }
};

TEST(ListenStreamTest, AnUnreadableMessageEndsTheCallAndTheClientListensAgain)
{
    GarbageServer service;
    int port = 0;
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
    builder.RegisterCallbackGenericService(&service);
    std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    ASSERT_TRUE(server);
    ASSERT_GT(port, 0);

    RemoteSettings settings;
    settings.database.projectId = QStringLiteral("demo-garbage");
    settings.host = QStringLiteral("127.0.0.1:%1").arg(port);
    settings.useSsl = false;
    {
        RemoteClient client(settings);
        client.setBackoff({50, 1.5, 300});
        ListenerRegistration registration = client.listenDocument(QStringLiteral("items/a"), [](const TargetSnapshot&, const Error&) {});
        EXPECT_TRUE(waitUntil([&] { return service.listenCalls.load() >= 3; }, 10000)) << service.listenCalls.load() << " Listen calls";
        EXPECT_FALSE(client.isOnline());
    }
    server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(5));
}

}  // namespace
