#pragma once

// Finds receipt printers on the device's /24 network: DNS-SD announcements first, then a sweep
// of TCP port 9100 over hosts 1..254, merged into one list (announced printers first).
//
// Which network is swept and where DNS-SD questions go come from DiscoveryOptions. On machines
// that must stay off real interfaces, TOLMARO_DISCOVERY_NETWORK names the network to use
// ("127.0.0.0/24"); a loopback network also keeps DNS-SD on 127.0.0.1, never the multicast group.

#include "app/printing/mdns_client.h"
#include "app/printing/printer_types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

struct NetworkInterfaceInfo {
    QString name;
    QStringList ipv4;  // loopback interfaces are left out by whoever lists them
};

struct DiscoveryOptions {
    // The network to sweep as its first three numbers ("127.0.0"); empty: the device's address.
    QString networkPrefix;
    // Set when the configured network could not be read: discovery then probes nothing.
    bool networkInvalid = false;

    // The platform's Wi-Fi address query; absent where the platform has none.
    std::function<std::optional<QString>()> wifiAddress;
    // The interfaces with their IPv4 addresses; absent: QNetworkInterface.
    std::function<QList<NetworkInterfaceInfo>()> interfaces;

    quint16 probePort = 9100;
    std::chrono::milliseconds probeTimeout{600};
    int batchSize = 40;

    MdnsClient::Options mdns;
    std::chrono::milliseconds mdnsDeadline{4000};
    std::chrono::milliseconds ptrIdle{1400};
    std::chrono::milliseconds srvIdle{900};
    std::chrono::milliseconds aIdle{900};

    // The "acquire"/"release" calls of the "tolmaro/printer_multicast" channel. Nothing serves
    // that channel here, so both are absent; their failures never matter.
    std::function<QCoro::Task<void>()> acquireMulticast;
    std::function<QCoro::Task<void>()> releaseMulticast;

    // Production options, with TOLMARO_DISCOVERY_NETWORK applied when it is set.
    static DiscoveryOptions fromEnvironment();
    // Options for a given network ("a.b.c.0/24", "a.b.c.d/24" or "a.b.c"); loopback networks
    // keep DNS-SD on 127.0.0.1:5353. A network that is neither loopback nor private is invalid.
    static DiscoveryOptions forNetwork(const QString& network);
};

// Progress goes from 0 to 1. Throws the Wi-Fi PrinterException when there is no usable address.
QCoro::Task<QList<PrinterDevice>> discoverPrinters(std::function<void(double)> onProgress, DiscoveryOptions options);

// The device's IPv4 address for discovery, always in a private range (10/8, 172.16/12,
// 192.168/16): the Wi-Fi address when it is one, else the first such address of the interfaces,
// Wi-Fi-named interfaces first. None when there is no private address.
std::optional<QString> discoveryDeviceIp(const DiscoveryOptions& options);

QCoro::Task<QList<PrinterDevice>> discoverMdnsPrinters(DiscoveryOptions options);

// Probes prefix.1 .. prefix.254 in batches; onFraction gets done/254 after each probe.
QCoro::Task<QList<PrinterDevice>> discoverScanPrinters(std::function<void(double)> onFraction, QString prefix,
                                                       DiscoveryOptions options);

// The part of an instance name before its first ".", with "\032" shown as a space, trimmed.
QString mdnsDisplayName(const QString& instanceName);

// "a.b.c" of "a.b.c.d"; the device-address prefix rule of discovery.
QString subnetPrefix(const QString& address);
