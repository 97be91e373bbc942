/*
 * Finds network printers in two ways and merges the results. discoverPrinters settles which /24
 * network to search, from the options or from the device's own private address, then asks over
 * mDNS and afterwards probes each host from 1 to 254. Devices are keyed by IP address, and an mDNS
 * result wins over a scan result because it carries a name. Failures while querying mDNS or the
 * device address count as finding nothing, but having no usable network raises PrinterException.
 */
#include "app/printing/printer_discovery.h"

#include "app/printing/printer_impl_io.h"

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkInterface>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kNoAddressMessage
    = QStringLiteral("Wi-Fi tarmog'i aniqlanmadi. Qurilma Wi-Fi'ga ulanganini tekshiring (mobil internet emas).");

// Asked in this order.
constexpr const char* kServiceTypes[] = {"_pdl-datastream._tcp.local", "_printer._tcp.local", "_ipp._tcp.local"};

// Numeric, so that .9 sorts before .10.
int lastOctet(const QString& ip)
{
    return ip.section(u'.', -1).toInt();
}

bool isByte(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt accepts a leading sign, which is not valid in an address, so signs are refused
    // separately.
    return ok && value >= 0 && value <= 255 && !text.startsWith(u'+') && !text.startsWith(u'-');
}

// 10.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16, written as four decimal numbers. Only such a
// network is swept: a public or carrier address would send probes to other people's machines.
bool isPrivateIpv4(const QString& ip)
{
    const QStringList parts = ip.split(u'.');
    if (parts.size() != 4 || !std::all_of(parts.cbegin(), parts.cend(), isByte))
        return false;
    const int first = parts[0].toInt();
    const int second = parts[1].toInt();
    return first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

QList<NetworkInterfaceInfo> systemInterfaces()
{
    QList<NetworkInterfaceInfo> out;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        NetworkInterfaceInfo info {iface.name(), {}};
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                info.ipv4.append(entry.ip().toString());
        }
        out.append(info);
    }
    return out;
}

// Keeps first-insertion order; a later device of the same address replaces the earlier one.
void upsert(QList<PrinterDevice>& list, QHash<QString, qsizetype>& index, const PrinterDevice& device)
{
    const auto it = index.constFind(device.ip);
    if (it != index.constEnd()) {
        list[it.value()] = device;
        return;
    }
    index.insert(device.ip, list.size());
    list.append(device);
}

// Shared by the probes of one scan; each holds a shared_ptr, so it lasts as long as the last of
// them.
struct ScanState {
    QList<PrinterDevice> found;
    int done = 0;
    std::function<void(double)> onFraction;
};

QCoro::Task<void> probeOne(std::shared_ptr<ScanState> state, QString ip, DiscoveryOptions options)
{
    const bool open = co_await probeHost(ip, options.probeTimeout, options.probePort);
    if (open)
        state->found.append(PrinterDevice {ip, 9100, QStringLiteral("Принтер"), QStringLiteral("scan")});
    // Closed hosts count too, so progress follows addresses tried, not printers found: 127 of 254
    // reports 0.5.
    ++state->done;
    if (state->onFraction)
        state->onFraction(state->done / 254.0);
}

}  // namespace

DiscoveryOptions DiscoveryOptions::forNetwork(const QString& network)
{
    DiscoveryOptions options;
    QString text = network.trimmed();
    if (text.endsWith(QLatin1String("/24")))
        text.chop(3);
    else if (text.contains(u'/'))
        text.clear();  // only /24 networks are swept
    QStringList parts = text.split(u'.');
    if (parts.size() == 4)
        parts.removeLast();
    const bool loopback = !parts.isEmpty() && parts.first() == QLatin1String("127");
    // Loopback for machines that must stay off real networks, else only a private network.
    if (parts.size() != 3 || !std::all_of(parts.cbegin(), parts.cend(), isByte)
        || !(loopback || isPrivateIpv4(parts.join(u'.') + QStringLiteral(".1")))) {
        options.networkInvalid = true;
        return options;
    }
    options.networkPrefix = parts.join(u'.');
    // mDNS is pointed at this machine as well, otherwise the questions would still go out to the
    // multicast group while only the scan stayed local.
    if (loopback) {
        options.mdns.target = QHostAddress(QHostAddress::LocalHost);
        options.mdns.bindAddress = QHostAddress(QHostAddress::LocalHost);
    }
    return options;
}

DiscoveryOptions DiscoveryOptions::fromEnvironment()
{
    // Unset and empty mean the same. A value that is set but unusable is not ignored: it marks the
    // options invalid, and discoverPrinters then throws instead of falling back to the device's
    // own network.
    const QString network = qEnvironmentVariable("TOLMARO_DISCOVERY_NETWORK");
    if (!network.isEmpty())
        return forNetwork(network);
    return DiscoveryOptions {};
}

QString subnetPrefix(const QString& address)
{
    return address.left(address.lastIndexOf(u'.'));
}

QString mdnsDisplayName(const QString& instanceName)
{
    // The first label is the name people see; the escape \032 stands for a space, so
    // "Front\032Desk._ipp._tcp.local" gives "Front Desk". The result can be empty, and the caller
    // then supplies a general word.
    QString name = instanceName.section(u'.', 0, 0);
    name.replace(QLatin1String("\\032"), QLatin1String(" "));
    return name.trimmed();
}

// The platform's Wi-Fi query comes first. If it throws, has no answer or gives an address that is
// not private, the interface list is tried instead.
std::optional<QString> discoveryDeviceIp(const DiscoveryOptions& options)
{
    if (options.wifiAddress) {
        try {
            const std::optional<QString> wifi = options.wifiAddress();
            if (wifi && isPrivateIpv4(*wifi))
                return wifi;
        } catch (...) {
            // a failed query counts as no answer
        }
    }
    try {
        const QList<NetworkInterfaceInfo> interfaces = options.interfaces ? options.interfaces() : systemInterfaces();
        auto isWifi = [](const NetworkInterfaceInfo& iface) {
            const QString name = iface.name.toLower();
            return name.contains(QLatin1String("wlan")) || name.contains(QLatin1String("wifi"))
                || name.contains(QLatin1String("wl"));
        };
        // Two passes over the same list: wireless interfaces by name first, then the rest. A wired
        // private address is therefore used only when no wireless interface has one, whatever the
        // system's order.
        for (const bool wifiPass : {true, false}) {
            for (const NetworkInterfaceInfo& iface : interfaces) {
                if (isWifi(iface) != wifiPass)
                    continue;
                for (const QString& ip : iface.ipv4) {
                    if (isPrivateIpv4(ip))
                        return ip;
                }
            }
        }
    } catch (...) {
        // a failed interface list counts as no address
    }
    return std::nullopt;
}

// Follows the DNS-SD chain: a service type gives instances (PTR), an instance gives a host (SRV),
// a host gives addresses (A). The SRV port is not used; devices are listed with 9100.
QCoro::Task<QList<PrinterDevice>> discoverMdnsPrinters(DiscoveryOptions options)
{
    if (options.acquireMulticast) {
        try {
            co_await options.acquireMulticast();
        } catch (...) {
        }
    }
    QList<PrinterDevice> devices;
    QHash<QString, qsizetype> index;
    MdnsClient client(options.mdns);
    if (client.start()) {
        QElapsedTimer clock;
        clock.start();
        for (const char* serviceType : kServiceTypes) {
            // Checked only between service types, so a type already begun runs to its end and the
            // total can pass the deadline.
            if (clock.elapsed() > options.mdnsDeadline.count())
                break;
            try {
                const auto pointers
                    = co_await client.lookup(QString::fromLatin1(serviceType), mdns::TypePtr, options.ptrIdle);
                for (const mdns::Record& ptr : pointers) {
                    const QString display = mdnsDisplayName(ptr.target);
                    const auto services = co_await client.lookup(ptr.target, mdns::TypeSrv, options.srvIdle);
                    for (const mdns::Record& srv : services) {
                        const auto addresses = co_await client.lookup(srv.target, mdns::TypeA, options.aIdle);
                        for (const mdns::Record& a : addresses) {
                            // A printer that answers under two service types appears once, with
                            // the name from the later one.
                            upsert(devices, index,
                                PrinterDevice {a.ipv4, 9100, display.isEmpty() ? QStringLiteral("Принтер") : display,
                                    QStringLiteral("mdns")});
                        }
                    }
                }
            } catch (...) {
                // this service type ends here; the next one follows
            }
        }
    }
    // Reached after a failed start as well, when there is no socket to close. The multicast
    // release also runs whether or not acquiring it worked.
    client.stop();
    if (options.releaseMulticast) {
        try {
            co_await options.releaseMulticast();
        } catch (...) {
        }
    }
    co_return devices;
}

QCoro::Task<QList<PrinterDevice>> discoverScanPrinters(
    std::function<void(double)> onFraction, QString prefix, DiscoveryOptions options)
{
    auto state = std::make_shared<ScanState>();
    state->onFraction = std::move(onFraction);
    // A batch size of zero would never advance the loop below, so it is raised to 1.
    const int batch = std::max(1, options.batchSize);
    for (int first = 1; first <= 254; first += batch) {
        std::vector<QCoro::Task<void>> probes;
        // QCoro tasks start running when created, so the probes of a batch overlap, and the loop
        // after this one waits for all of them before the next batch. With a batch of 100 the
        // hosts go 1-100, 101-200, 201-254.
        for (int host = first; host < first + batch && host <= 254; ++host)
            probes.push_back(probeOne(state, prefix + u'.' + QString::number(host), options));
        for (auto& probe : probes)
            co_await std::move(probe);
    }
    QList<PrinterDevice> found = state->found;
    // Probes finish in no fixed order, so the list is sorted by host number.
    std::stable_sort(found.begin(), found.end(),
        [](const PrinterDevice& a, const PrinterDevice& b) { return lastOctet(a.ip) < lastOctet(b.ip); });
    co_return found;
}

QCoro::Task<QList<PrinterDevice>> discoverPrinters(std::function<void(double)> onProgress, DiscoveryOptions options)
{
    auto progress = [&onProgress](double value) {
        if (onProgress)
            onProgress(value);
    };
    QString prefix = options.networkPrefix;
    // Refused before any traffic is sent. As this is a coroutine, the exception reaches the caller
    // when the task is awaited.
    if (options.networkInvalid)
        throw PrinterException(kNoAddressMessage);
    if (prefix.isEmpty()) {
        const std::optional<QString> address = discoveryDeviceIp(options);
        if (!address)
            throw PrinterException(kNoAddressMessage);
        prefix = subnetPrefix(*address);
    }

    progress(0.02);
    const QList<PrinterDevice> mdnsFound = co_await discoverMdnsPrinters(options);
    progress(0.3);
    // Named, not a temporary: a callable built inside a co_await expression is destroyed twice
    // by the compiler we build with.
    const std::function<void(double)> onFraction = [onProgress](double f) {
        // The scan fills the range from 0.3 to 1.0: halfway through it reports 0.65.
        if (onProgress)
            onProgress(0.3 + 0.7 * f);
    };
    const QList<PrinterDevice> scanFound = co_await discoverScanPrinters(onFraction, prefix, options);

    QList<PrinterDevice> merged;
    QHash<QString, qsizetype> index;
    // Scan results go in first so that an mDNS device with the same address replaces the unnamed
    // entry. Swapping the two loops would lose the names.
    for (const PrinterDevice& device : scanFound)
        upsert(merged, index, device);
    for (const PrinterDevice& device : mdnsFound)
        upsert(merged, index, device);
    // Named mDNS printers come first, each group by host number. Sorting makes the index stale, so
    // it has to follow the last upsert.
    std::stable_sort(merged.begin(), merged.end(), [](const PrinterDevice& a, const PrinterDevice& b) {
        const bool aMdns = a.source == QLatin1String("mdns");
        const bool bMdns = b.source == QLatin1String("mdns");
        if (aMdns != bMdns)
            return aMdns;
        return lastOctet(a.ip) < lastOctet(b.ip);
    });
    progress(1.0);
    co_return merged;
}
