/*
 * Exercises the search for network printers, from choosing which network may be swept to merging
 * the results. The scan tests open listeners on loopback addresses, sweep 127.0.0.x on their
 * shared port and, for the merge, add a local mDNS responder. The address tests do no scanning:
 * they feed Wi-Fi and interface answers or network texts into the options and check the address or
 * prefix that comes out. Progress callbacks are recorded so that their number and values can be
 * checked as well.
 */
#include "app/printing/printer_discovery.h"

#include "mdns_test_responder.h"
#include "printer_test_support.h"
#include "tests/support/run_task.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using printertest::MdnsResponder;
using testsupport::runTask;

namespace {

// Printers listening on some 127.0.0.x addresses, all on one port.
class LoopbackPrinters {
public:
    // One port serves all hosts because a sweep probes a single port across the network. The first
    // address that cannot be bound ends the call with false; 127.0.0.x addresses other than .1
    // need a system that treats the whole block as local, as Linux does.
    bool listen(std::initializer_list<int> hosts)
    {
        _port = printertest::closedPort();
        for (int host : hosts) {
            auto server = std::make_unique<QTcpServer>();
            if (!server->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), _port))
                return false;
            _servers.push_back(std::move(server));
        }
        return true;
    }
    quint16 port() const { return _port; }
    // Counts by taking the connections out of the queue, so a second call sees only newer ones.
    // The index follows the order of the hosts given to listen() and is not checked.
    int pendingConnections(std::size_t i) const
    {
        int n = 0;
        while (QTcpSocket* s = _servers[i]->nextPendingConnection()) {
            ++n;
            s->deleteLater();
        }
        return n;
    }

private:
    quint16 _port = 0;
    std::vector<std::unique_ptr<QTcpServer>> _servers;
};

// The network is given explicitly, so the device's own address plays no part in these scans. The
// three 60 ms idle limits keep the mDNS stages short.
DiscoveryOptions loopbackOptions(quint16 printerPort, quint16 mdnsPort)
{
    DiscoveryOptions options = DiscoveryOptions::forNetwork(QStringLiteral("127.0.0.0/24"));
    options.probePort = printerPort;
    options.probeTimeout = 1000ms;
    options.mdns.targetPort = mdnsPort;
    options.ptrIdle = 60ms;
    options.srvIdle = 60ms;
    options.aIdle = 60ms;
    return options;
}

QStringList ips(const QList<PrinterDevice>& devices)
{
    QStringList out;
    for (const PrinterDevice& d : devices)
        out.append(d.ip + u'/' + d.source);
    return out;
}

}  // namespace

TEST(DiscoveryScan, SweepFindsLoopbackListenersInAddressOrder)
{
    LoopbackPrinters printers;
    // The hosts are out of order on purpose. The expected order is numeric, while sorting the
    // addresses as text would put .200 before .40 and .5 last.
    ASSERT_TRUE(printers.listen({200, 5, 41, 40, 254}));
    std::vector<double> fractions;
    const auto found = runTask(discoverScanPrinters([&](double f) { fractions.push_back(f); },
                                   QStringLiteral("127.0.0"), loopbackOptions(printers.port(), 1)),
        30000);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(ips(*found),
        (QStringList {"127.0.0.5/scan", "127.0.0.40/scan", "127.0.0.41/scan", "127.0.0.200/scan", "127.0.0.254/scan"}));
    for (const PrinterDevice& d : *found) {
        // The reported port is 9100 even though the probe went to the listeners' port, so
        // probePort changes only where the sweep knocks.
        EXPECT_EQ(d.port, 9100);
        EXPECT_EQ(d.name, QStringLiteral("Принтер"));
    }
    // One report for each host from .1 to .254, counting finished hosts: the first is 1/254 and
    // the last is exactly 1.
    ASSERT_EQ(fractions.size(), 254u);
    for (std::size_t i = 0; i < fractions.size(); ++i)
        EXPECT_DOUBLE_EQ(fractions[i], (i + 1) / 254.0);
}

TEST(DiscoveryScan, HostsZeroAnd255AreNeverProbed)
{
    LoopbackPrinters printers;
    // Host .255 has a real listener, so a probe would succeed if it were made; host .7 proves that
    // the sweep ran.
    ASSERT_TRUE(printers.listen({255, 7}));
    const auto found
        = runTask(discoverScanPrinters({}, QStringLiteral("127.0.0"), loopbackOptions(printers.port(), 1)), 30000);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(ips(*found), QStringList {"127.0.0.7/scan"});
    // Index 0 is host .255. No waiting connection means the address was not contacted at all,
    // rather than merely dropped from the result.
    EXPECT_EQ(printers.pendingConnections(0), 0);
}

TEST(DiscoveryScan, MergesAnnouncedAndSweptPrintersAndReportsProgress)
{
    LoopbackPrinters printers;
    // Host .120 both listens and is announced below, .3 and .9 only listen, and .77 is only
    // announced.
    ASSERT_TRUE(printers.listen({3, 9, 120}));
    MdnsResponder responder;
    ASSERT_TRUE(responder.start());
    const QString type = QStringLiteral("_printer._tcp.local");
    // The records form the chain that a lookup follows: the service type names the instance, the
    // instance names its host, and the host has the addresses. Each name must match the previous
    // record's target, or the chain breaks.
    responder.add(mdns::Record {type, mdns::TypePtr, QStringLiteral("Bar._printer._tcp.local"), 0, {}});
    responder.add(
        mdns::Record {QStringLiteral("Bar._printer._tcp.local"), mdns::TypeSrv, QStringLiteral("bar.local"), 515, {}});
    responder.add(mdns::Record {QStringLiteral("bar.local"), mdns::TypeA, {}, 0, QStringLiteral("127.0.0.120")});
    // A second address for the same host becomes an entry of its own, although nothing listens
    // there: an announced printer does not need a sweep hit to be listed.
    responder.add(mdns::Record {QStringLiteral("bar.local"), mdns::TypeA, {}, 0, QStringLiteral("127.0.0.77")});

    std::vector<double> progress;
    const auto found = runTask(
        discoverPrinters([&](double p) { progress.push_back(p); }, loopbackOptions(printers.port(), responder.port())),
        30000);
    ASSERT_TRUE(found.has_value());
    // Announced first (by last number), then swept only; the printer found both ways is listed
    // once, with its announced name.
    EXPECT_EQ(ips(*found), (QStringList {"127.0.0.77/mdns", "127.0.0.120/mdns", "127.0.0.3/scan", "127.0.0.9/scan"}));
    EXPECT_EQ((*found)[1].name, QStringLiteral("Bar"));

    // Two reports from the mDNS part, one for each of the 254 swept hosts and a closing one make
    // 257.
    ASSERT_EQ(progress.size(), 2u + 254u + 1u);
    EXPECT_DOUBLE_EQ(progress[0], 0.02);
    EXPECT_DOUBLE_EQ(progress[1], 0.3);
    // The sweep's own fractions are squeezed into the range above 0.3, so the bar does not jump
    // back when the sweep starts.
    EXPECT_GT(progress[2], 0.3);
    for (std::size_t i = 2; i < progress.size(); ++i)
        EXPECT_GE(progress[i], progress[i - 1]);
    // The last swept host already brings the progress to 1, and the closing report repeats it.
    EXPECT_DOUBLE_EQ(progress[progress.size() - 2], 1.0);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST(DiscoveryScan, NoUsableAddressFailsBeforeAnyProgress)
{
    // No configured network: the device's own address decides, and none of these qualifies. Every
    // address here is loopback, so even a wrong answer could not reach a real network.
    DiscoveryOptions options;
    options.wifiAddress = [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); };
    options.interfaces = [] {
        return QList<NetworkInterfaceInfo>{{QStringLiteral("wlan0"), {QStringLiteral("127.0.0.2")}}};
    };
    // Target and bind address are both loopback, so an mDNS query would stay on this machine too.
    options.mdns.target = QHostAddress(QHostAddress::LocalHost);
    options.mdns.bindAddress = QHostAddress(QHostAddress::LocalHost);
    options.probePort = printertest::closedPort();
    int reports = 0;
    const std::function<void(double)> onProgress = [&](double) { ++reports; };
    // The coroutine's captures live in the temporary lambda, which lasts only until the end of
    // this expression, so the task has to be finished inside failureText. The device list is
    // dropped because only the error text matters.
    EXPECT_EQ(
        printertest::failureText([&]() -> QCoro::Task<void> { co_await discoverPrinters(onProgress, options); }()),
        QStringLiteral("Wi-Fi tarmog'i aniqlanmadi. Qurilma Wi-Fi'ga ulanganini tekshiring (mobil internet emas)."));
    EXPECT_EQ(reports, 0);

    // A configured network that cannot be read never falls back to a real one.
    EXPECT_TRUE(DiscoveryOptions::forNetwork(QStringLiteral("banana")).networkInvalid);
}

TEST(DiscoveryAddress, DeviceAddressRules)
{
    using Interfaces = QList<NetworkInterfaceInfo>;
    struct Case {
        const char* what;
        std::optional<QString> wifi;
        Interfaces interfaces;
        std::optional<QString> expected;
    };
    const Interfaces mixed = {{QStringLiteral("eth0"), {QStringLiteral("10.0.0.2")}},
        {QStringLiteral("wlan0"), {QStringLiteral("fe80::1"), QStringLiteral("192.168.1.7")}}};
    const Case cases[] = {
        {"wifi answer", QStringLiteral("192.168.5.9"), mixed, QStringLiteral("192.168.5.9")},
        {"wifi outside the private ranges", QStringLiteral("100.64.0.3"), mixed, QStringLiteral("192.168.1.7")},
        {"wifi loopback", QStringLiteral("127.0.0.1"), mixed, QStringLiteral("192.168.1.7")},
        {"wifi zero", QStringLiteral("0.0.0.0"), mixed, QStringLiteral("192.168.1.7")},
        {"wifi without dot", QStringLiteral("fe80::2"), mixed, QStringLiteral("192.168.1.7")},
        {"no wifi: wlan first", std::nullopt, mixed, QStringLiteral("192.168.1.7")},
        {"172 outside 172.16/12 skipped", std::nullopt,
            {{QStringLiteral("enp3s0"), {QStringLiteral("172.99.1.1"), QStringLiteral("172.20.1.1")}}},
            QStringLiteral("172.20.1.1")},
        {"wl prefix", std::nullopt,
            {{QStringLiteral("eth1"), {QStringLiteral("10.1.1.1")}},
                {QStringLiteral("WLP2S0"), {QStringLiteral("10.2.2.2")}}},
            QStringLiteral("10.2.2.2")},
        {"public only", std::nullopt, {{QStringLiteral("eth0"), {QStringLiteral("192.0.2.2")}}}, std::nullopt},
        {"nothing", std::nullopt, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        DiscoveryOptions options;
        const auto wifi = c.wifi;
        const auto interfaces = c.interfaces;
        options.wifiAddress = [wifi] { return wifi; };
        options.interfaces = [interfaces] { return interfaces; };
        EXPECT_EQ(discoveryDeviceIp(options), c.expected) << c.what;
    }

    // A source that throws counts as one without an answer, so the result is empty and no
    // exception reaches the caller.
    DiscoveryOptions failing;
    failing.wifiAddress = []() -> std::optional<QString> { throw std::runtime_error("no wifi service"); };
    failing.interfaces = []() -> QList<NetworkInterfaceInfo> { throw std::runtime_error("no interfaces"); };
    EXPECT_EQ(discoveryDeviceIp(failing), std::nullopt);
}

TEST(DiscoveryAddress, OnlyPrivateRangesAreEverSwept)
{
    // Each address as the Wi-Fi answer and as the only interface address: the device address is
    // the same in both, and only 10/8, 172.16/12 and 192.168/16 qualify.
    struct Case {
        const char* address;
        bool privateRange;
    };
    const Case cases[] = {
        {"10.0.0.1", true},
        {"10.255.255.254", true},
        {"172.16.0.1", true},
        {"172.31.255.254", true},
        {"192.168.0.1", true},
        {"192.168.255.254", true},
        {"172.15.255.254", false},
        {"172.32.0.1", false},
        {"172.99.1.1", false},
        {"192.169.1.1", false},
        {"192.167.1.1", false},
        {"11.0.0.1", false},
        {"100.64.0.3", false},  // carrier-grade NAT
        {"203.0.113.5", false},
        {"8.8.8.8", false},
        {"169.254.1.1", false},
        {"127.0.0.1", false},
        {"0.0.0.0", false},
        {"10.0.0", false},
        {"10.0.0.1.5", false},
        {"10.0.0.256", false},
        {"10.0.0.-1", false},
        {"fe80::1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const QString address = QString::fromLatin1(c.address);
        const std::optional<QString> expected
            = c.privateRange ? std::optional<QString>(address) : std::optional<QString>();
        DiscoveryOptions viaWifi;
        viaWifi.wifiAddress = [address] { return std::optional<QString>(address); };
        // With no interfaces to fall back on, a refused Wi-Fi answer has to give an empty result.
        viaWifi.interfaces = [] { return QList<NetworkInterfaceInfo>(); };
        EXPECT_EQ(discoveryDeviceIp(viaWifi), expected) << "wifi " << c.address;

        DiscoveryOptions viaInterface;
        viaInterface.interfaces = [address] {
            return QList<NetworkInterfaceInfo> {{QStringLiteral("wlan0"), {address}}};
        };
        EXPECT_EQ(discoveryDeviceIp(viaInterface), expected) << "interface " << c.address;
    }
}

TEST(DiscoveryAddress, ConfiguredNetworkAndPrefix)
{
    struct Case {
        const char* text;
        const char* prefix;  // nullptr: invalid
    };
    // A configured network may be loopback, which a device address may not. The last number is
    // ignored, the /24 may be left out and outer blanks are trimmed, but another mask such as /16
    // is refused.
    const Case cases[] = {
        {"127.0.0.0/24", "127.0.0"},
        {"127.0.0.15/24", "127.0.0"},
        {"127.0.0", "127.0.0"},
        {" 127.1.2.0/24 ", "127.1.2"},
        {"127.0.0.0/16", nullptr},
        {"127.0.256.0/24", nullptr},
        {"127.0.0.0.0", nullptr},
        {"", nullptr},
        {"127.0.-1.0/24", nullptr},
        {"10.1.2.0/24", "10.1.2"},
        {"172.16.9.0/24", "172.16.9"},
        {"192.168.5.0/24", "192.168.5"},
        {"172.32.0.0/24", nullptr},  // public networks are never swept
        {"8.8.8.0/24", nullptr},
        {"100.64.0.0/24", nullptr},
    };
    for (const Case& c : cases) {
        const DiscoveryOptions options = DiscoveryOptions::forNetwork(QString::fromLatin1(c.text));
        if (c.prefix) {
            EXPECT_FALSE(options.networkInvalid) << c.text;
            EXPECT_EQ(options.networkPrefix, QString::fromLatin1(c.prefix)) << c.text;
        } else {
            EXPECT_TRUE(options.networkInvalid) << c.text;
        }
    }
    EXPECT_EQ(subnetPrefix(QStringLiteral("192.168.1.23")), QStringLiteral("192.168.1"));
}

TEST(DiscoveryAddress, EnvironmentNamesTheNetwork)
{
    // The variable belongs to the whole process, so its old value is put back at the end. The
    // checks in between are non-fatal, so a failure still reaches that step.
    const QByteArray before = qgetenv("TOLMARO_DISCOVERY_NETWORK");
    qputenv("TOLMARO_DISCOVERY_NETWORK", "127.0.0.0/24");
    const DiscoveryOptions options = DiscoveryOptions::fromEnvironment();
    EXPECT_EQ(options.networkPrefix, QStringLiteral("127.0.0"));
    // A loopback network also turns the mDNS target to loopback, so the search sends nothing to
    // the real network.
    EXPECT_TRUE(options.mdns.target.isLoopback());
    // A null array means the variable was not set, while an empty one means it was set to nothing;
    // the two are restored differently.
    if (before.isNull())
        qunsetenv("TOLMARO_DISCOVERY_NETWORK");
    else
        qputenv("TOLMARO_DISCOVERY_NETWORK", before);
}
