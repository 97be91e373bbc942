/*
 * Checks the mDNS code in three layers: the byte codec for queries and responses, the client that
 * asks one question and gathers the answers, and the discovery that turns announcements into a
 * list of printers. The codec tests work on fixed bytes. The network tests register records with a
 * responder on a loopback UDP socket, take its port for the options, and let runTask drive the
 * coroutine until its result is ready. A responder must therefore be started before its port is
 * read. Every result is checked for a value before it is used.
 */
#include "app/printing/mdns_client.h"
#include "app/printing/mdns_message.h"
#include "app/printing/printer_discovery.h"

#include "mdns_test_responder.h"
#include "printer_test_support.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace std::chrono_literals;
using printertest::hex;
using printertest::MdnsResponder;
using testsupport::runTask;

namespace {

mdns::Record ptr(const QString& service, const QString& instance)
{
    return mdns::Record {service, mdns::TypePtr, instance, 0, {}};
}

mdns::Record srv(const QString& instance, const QString& host, quint16 port)
{
    return mdns::Record {instance, mdns::TypeSrv, host, port, {}};
}

mdns::Record a(const QString& host, const QString& ip)
{
    return mdns::Record {host, mdns::TypeA, {}, 0, ip};
}

// The responder must have been started already: port() gives 0 for an unbound socket. The short
// idle times keep the tests quick, because an mDNS question has no last-answer mark and a lookup
// can only stop by waiting.
DiscoveryOptions optionsFor(const MdnsResponder& responder)
{
    DiscoveryOptions options = DiscoveryOptions::forNetwork(QStringLiteral("127.0.0.0/24"));
    options.mdns.targetPort = responder.port();
    options.ptrIdle = 150ms;
    options.srvIdle = 100ms;
    options.aIdle = 100ms;
    return options;
}

}  // namespace

// The expected bytes are a 12-byte header with one question and all else zero, then each label
// after its length (04 before "_ipp", 05 before "local"), a zero byte to end the name, type 12 for
// PTR and class 1.
TEST(MdnsMessage, QueryBytes)
{
    EXPECT_EQ(mdns::encodeQuery(QStringLiteral("_ipp._tcp.local"), mdns::TypePtr),
        hex("0000 0000 0001 0000 0000 0000"
            "04 5F 69 70 70  04 5F 74 63 70  05 6C 6F 63 61 6C  00"
            "000C 0001"));
}

TEST(MdnsMessage, ParsesCompressedPtrSrvAndARecords)
{
    // Answer: PTR _ipp._tcp.local -> "Bar._ipp._tcp.local" with the service part compressed;
    // additional: SRV of the instance and A of its host, names by pointer.
    const QByteArray bytes = hex("0000 8400 0000 0001 0000 0002"
                                 "04 5F 69 70 70 04 5F 74 63 70 05 6C 6F 63 61 6C 00"  // @12 _ipp._tcp.local
                                 "000C 0001 00000078 0006"
                                 "03 42 61 72 C0 0C"  // @39 Bar + pointer to @12
                                 "C0 27 0021 0001 00000078 000B"  // @45 SRV, owner -> @39
                                 "0000 0000 0277 02 62 70 C0 16"  // port 631, target bp (@63) + "local" @22
                                 "C0 3F 0001 0001 00000078 0004 7F 00 00 09");  // A, owner -> bp.local @63, 127.0.0.9
    // A pointer is two bytes with the top two bits set, the rest being an offset from the start of
    // the datagram. C0 27 means 39, where "Bar" stands, and that label ends in C0 0C, which leads
    // on to 12. The SRV owner is thus read through two jumps.
    const auto records = mdns::parseResponse(bytes);
    ASSERT_TRUE(records.has_value());
    // One record from the answer section and two from the additional section arrive in one flat
    // list, in wire order.
    ASSERT_EQ(records->size(), 3);
    EXPECT_EQ((*records)[0].name, QStringLiteral("_ipp._tcp.local"));
    EXPECT_EQ((*records)[0].target, QStringLiteral("Bar._ipp._tcp.local"));
    EXPECT_EQ((*records)[1].name, QStringLiteral("Bar._ipp._tcp.local"));
    EXPECT_EQ((*records)[1].port, 631);
    EXPECT_EQ((*records)[1].target, QStringLiteral("bp.local"));
    EXPECT_EQ((*records)[2].name, QStringLiteral("bp.local"));
    EXPECT_EQ((*records)[2].ipv4, QStringLiteral("127.0.0.9"));
}

TEST(MdnsMessage, RejectsQueriesAndMalformedDatagrams)
{
    // Parsed whole first, so that the truncated case below can only fail because of the two bytes
    // cut off.
    const QByteArray good = mdns::encodeResponse({a(QStringLiteral("p.local"), QStringLiteral("127.0.0.2"))});
    ASSERT_TRUE(mdns::parseResponse(good).has_value());

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each entry breaks one rule. In the loop, C0 0C stands at offset 12 and points to itself, so
    // a parser without a jump limit would never end. C0 FF points to offset 255, beyond the
    // datagram. The five-byte address is present in full, so only its length is wrong for IPv4.
    const Case cases[] = {
        {"query", mdns::encodeQuery(QStringLiteral("p.local"), mdns::TypeA)},
        {"short header", hex("0000 8400 0000")},
        {"truncated", good.left(good.size() - 2)},
        {"pointer loop", hex("0000 8400 0000 0001 0000 0000 C0 0C 0001 0001 00000078 0004 7F000001")},
        {"pointer past end", hex("0000 8400 0000 0001 0000 0000 C0 FF 0001 0001 00000078 0004 7F000001")},
        {"A of five bytes", hex("0000 8400 0000 0001 0000 0000 00 0001 0001 00000078 0005 7F00000100")},
        {"more records than present", hex("0000 8400 0000 0005 0000 0000")},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(mdns::parseResponse(c.bytes).has_value()) << c.what;
}

TEST(MdnsClient, LooksUpAgainstALoopbackResponder)
{
    MdnsResponder responder;
    ASSERT_TRUE(responder.start());
    // Both records share one name and type, so the responder sends them together in a single
    // datagram, in the order they were added.
    responder.add(ptr(QStringLiteral("_ipp._tcp.local"), QStringLiteral("One._ipp._tcp.local")));
    responder.add(ptr(QStringLiteral("_ipp._tcp.local"), QStringLiteral("Two._ipp._tcp.local")));
    // Noise: a malformed datagram and a record of another name come first.
    responder.addRaw(QStringLiteral("_ipp._tcp.local"), mdns::TypePtr, hex("0000 8400 0000 0009"));

    MdnsClient client(MdnsClient::Options {
        QHostAddress(QHostAddress::LocalHost), responder.port(), QHostAddress(QHostAddress::LocalHost)});
    ASSERT_TRUE(client.start());
    // The question is spelled _IPP while the records say _ipp, so answers have to be matched
    // without regard to case. The raw reply is 8 bytes, shorter than a DNS header, and must be
    // skipped without ending the lookup.
    const auto answers = runTask(client.lookup(QStringLiteral("_IPP._tcp.local"), mdns::TypePtr, 200ms));
    ASSERT_TRUE(answers.has_value());
    ASSERT_EQ(answers->size(), 2);
    EXPECT_EQ((*answers)[0].target, QStringLiteral("One._ipp._tcp.local"));
    EXPECT_EQ((*answers)[1].target, QStringLiteral("Two._ipp._tcp.local"));

    // The same client is used for a second question. No answer within the wait gives an empty
    // list, not an error.
    const auto none = runTask(client.lookup(QStringLiteral("nothing.local"), mdns::TypeA, 100ms));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
    client.stop();
}

TEST(MdnsDiscovery, FindsAnnouncedPrintersWithTheirNames)
{
    MdnsResponder responder;
    ASSERT_TRUE(responder.start());
    const QString pdl = QStringLiteral("_pdl-datastream._tcp.local");
    const QString ipp = QStringLiteral("_ipp._tcp.local");
    // The name holds a literal backslash and 032, the DNS decimal escape for a space. The SRV
    // record below must repeat this spelling exactly, since the PTR target is the name asked for
    // next.
    responder.add(ptr(pdl, QStringLiteral("Kitchen\\032Printer._pdl-datastream._tcp.local")));
    responder.add(
        srv(QStringLiteral("Kitchen\\032Printer._pdl-datastream._tcp.local"), QStringLiteral("kp.local"), 9100));
    responder.add(a(QStringLiteral("kp.local"), QStringLiteral("127.0.0.9")));
    // This instance name is blank once its escape is decoded and trimmed, which leads to the
    // generic name expected below.
    responder.add(ptr(pdl, QStringLiteral("\\032 ._pdl-datastream._tcp.local")));
    responder.add(srv(QStringLiteral("\\032 ._pdl-datastream._tcp.local"), QStringLiteral("anon.local"), 9100));
    responder.add(a(QStringLiteral("anon.local"), QStringLiteral("127.0.0.4")));
    // The same kitchen printer announced again over IPP, on port 631, under another name.
    responder.add(ptr(ipp, QStringLiteral("Kitchen IPP._ipp._tcp.local")));
    // Points to kp.local, whose address is registered above, so two services lead to the one
    // address 127.0.0.9.
    responder.add(srv(QStringLiteral("Kitchen IPP._ipp._tcp.local"), QStringLiteral("kp.local"), 631));

    int acquired = 0;
    int released = 0;
    DiscoveryOptions options = optionsFor(responder);
    // Acquiring fails on purpose: the search must go on without the multicast lock, and the
    // release must still be called once.
    options.acquireMulticast = [&]() -> QCoro::Task<void> {
        ++acquired;
        throw std::runtime_error("channel not served");
        // Never reached, but it makes the lambda a coroutine. The exception then surfaces when the
        // task is awaited instead of at the call.
        co_return;
    };
    options.releaseMulticast = [&]() -> QCoro::Task<void> {
        ++released;
        co_return;
    };

    const auto devices = runTask(discoverMdnsPrinters(options));
    ASSERT_TRUE(devices.has_value());
    // Three announced instances give two devices, because devices are merged by address.
    ASSERT_EQ(devices->size(), 2);
    // The later announcement replaces the earlier one and keeps its place.
    EXPECT_EQ((*devices)[0].ip, QStringLiteral("127.0.0.9"));
    EXPECT_EQ((*devices)[0].name, QStringLiteral("Kitchen IPP"));
    // The name was taken from the IPP announcement, but its port 631 was not.
    EXPECT_EQ((*devices)[0].port, 9100);
    EXPECT_EQ((*devices)[0].source, QStringLiteral("mdns"));
    EXPECT_EQ((*devices)[1].ip, QStringLiteral("127.0.0.4"));
    EXPECT_EQ((*devices)[1].name, QStringLiteral("Принтер"));
    EXPECT_EQ(acquired, 1);
    EXPECT_EQ(released, 1);

    // Service types are asked in their fixed order.
    QStringList ptrQuestions;
    // The responder also logs the SRV and A questions that follow, so only the PTR ones are kept.
    for (const auto& q : responder.questions()) {
        if (q.second == mdns::TypePtr)
            ptrQuestions.append(q.first);
    }
    // The middle service has no records and is asked all the same. This order also decides the
    // device order: the kitchen printer is found through the first service and so comes first.
    EXPECT_EQ(ptrQuestions, (QStringList {pdl, QStringLiteral("_printer._tcp.local"), ipp}));
}

// The display name is the part before the service type, with escapes decoded and outer spaces
// trimmed. A name of blanks only becomes empty, which leaves the fallback text to the caller.
TEST(MdnsDiscovery, DisplayNames)
{
    EXPECT_EQ(mdnsDisplayName(QStringLiteral("Bar\\032Printer._ipp._tcp.local")), QStringLiteral("Bar Printer"));
    EXPECT_EQ(
        mdnsDisplayName(QStringLiteral("  EPSON TM-T20 ._pdl-datastream._tcp.local")), QStringLiteral("EPSON TM-T20"));
    EXPECT_EQ(mdnsDisplayName(QStringLiteral("\\032._ipp._tcp.local")), QString());
}

TEST(MdnsDiscovery, NoResponderGivesNoDevices)
{
    MdnsResponder placeholder;  // knows no records, so it never answers
    ASSERT_TRUE(placeholder.start());
    DiscoveryOptions options = optionsFor(placeholder);
    const auto devices = runTask(discoverMdnsPrinters(options));
    ASSERT_TRUE(devices.has_value());
    EXPECT_TRUE(devices->isEmpty());
    // With no instance found there is nothing to resolve, so no SRV or A question follows.
    EXPECT_EQ(placeholder.questions().size(), 3);  // one PTR question per service type
}

TEST(MdnsDiscovery, LoopbackNetworkKeepsQuestionsOnLoopback)
{
    const DiscoveryOptions options = DiscoveryOptions::forNetwork(QStringLiteral("127.0.0.0/24"));
    EXPECT_EQ(options.mdns.target, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(options.mdns.bindAddress, QHostAddress(QHostAddress::LocalHost));
    EXPECT_TRUE(options.mdns.target.isLoopback());
}
