// Product pictures from http addresses, served by a small HTTP server on the loopback interface.
#include <QTcpServer>

#include "app/widgets/network_image.h"
#include "app/widgets/ui.h"
#include "tests/app/widgets/widget_fixture.h"
#include "tests/support/run_task.h"
#include "tests/support/tiny_http_server.h"

namespace {

using testsupport::pngBytes;
using testsupport::TinyHttpServer;

class NetworkThumbs : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The picture cache is shared between tests, so a picture left by an earlier one could
        // answer in place of the server and spoil the request count.
        NetworkImage::clearCache();
    }
};

TEST_F(NetworkThumbs, LoadedPictureReplacesTheEmoji)
{
    TinyHttpServer server(200, pngBytes(QColor(200, 30, 30)));
    ProductThumb thumb(server.url(QStringLiteral("a.png")), QStringLiteral("🍕"), 48, 12, window.get());
    EXPECT_EQ(thumb.shows(), ProductThumb::Shows::Loading);
    // Waiting for the end of Loading, not for Picture, lets a failed load stop the wait at once;
    // the next check then fails on the state it ended in.
    ASSERT_TRUE(testsupport::waitUntil([&] { return thumb.shows() != ProductThumb::Shows::Loading; }));
    EXPECT_EQ(thumb.shows(), ProductThumb::Shows::Picture);
    EXPECT_EQ(thumb.grab().toImage().pixelColor(24, 24).rgb(), QColor(200, 30, 30).rgb());

    // A second thumbnail of the same address comes from memory.
    ProductThumb again(server.url(QStringLiteral("a.png")), QStringLiteral("🍕"), 48, 12, window.get());
    ASSERT_TRUE(testsupport::waitUntil([&] { return again.shows() == ProductThumb::Shows::Picture; }));
    EXPECT_EQ(server.requests, 1);
}

TEST_F(NetworkThumbs, FailedLoadsKeepTheEmoji)
{
    TinyHttpServer notFound(404, "missing");
    TinyHttpServer notAPicture(200, "plain text, not a picture");
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Listening on port 0 made the system pick a free port. It has to be read before close(),
    // after which serverPort() returns 0; with nobody listening there, the connection is refused.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x.png").arg(closed.serverPort());
    closed.close();

    for (const QString& url : {notFound.url(QStringLiteral("x.png")), notAPicture.url(QStringLiteral("x.png")), refused}) {
        ProductThumb thumb(url, QStringLiteral("🍕"), 48, 12, window.get());
        ASSERT_TRUE(testsupport::waitUntil([&] { return thumb.shows() != ProductThumb::Shows::Loading; }))
            << url.toStdString();
        EXPECT_EQ(thumb.shows(), ProductThumb::Shows::Emoji) << url.toStdString();
    }
}

TEST_F(NetworkThumbs, ThumbDestroyedBeforeTheAnswerIsLeftAlone)
{
    TinyHttpServer server(200, pngBytes(Qt::green));
    bool settled = false;
    {
        // The inner scope ends before any event is processed, so the answer can only come once the
        // thumbnail is gone.
        ProductThumb thumb(server.url(QStringLiteral("late.png")), QStringLiteral("🍕"), 48, 12, window.get());
        QObject::connect(&thumb, &ProductThumb::pictureSettled, [&] { settled = true; });
    }
    // The download still completes; nothing touches the destroyed thumbnail.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests == 1; }));
    // A counted request does not mean its reply was handled, so the remaining events run here to
    // give a late signal its chance to set the flag.
    testsupport::drainEvents();
    EXPECT_FALSE(settled);
}

}  // namespace
