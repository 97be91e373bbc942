#pragma once

// The network transport of receipt printers: raw bytes to TCP port 9100 with one retry, and the
// reachability probe used by discovery and the manual address check.

#include "app/printing/printer_signal_wait.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

// Port, waits and time limits of the transport. Production uses the defaults; tests replace
// `pause` and `timeLimit` (or shorten the durations) and point `port` at their own listener.
struct PrinterTransportOptions {
    quint16 port = 9100;
    std::chrono::milliseconds connectTimeout{6000};  // also bounds the flush and the close
    std::chrono::milliseconds holdAfterWrite{450};
    std::chrono::milliseconds retryPause{350};
    // Every wait of the transport goes through this; empty means a real timer.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> pause;
    // Every time limit (connect, flush, close) goes through this; empty means a real timer.
    PrinterTimeLimit timeLimit;
};

// Sends the bytes unchanged; two attempts. Throws PrinterException
// "Printerga ulanib bo'lmadi (<ip>): <last socket error>" when both fail. Only literal addresses
// are used, never a name lookup.
QCoro::Task<void> sendBytes(QString ip, QByteArray bytes, PrinterTransportOptions options = {});

// True when a TCP connection to the port opens within the time limit; sends nothing. Never fails.
QCoro::Task<bool> probeHost(QString host, std::chrono::milliseconds timeout = std::chrono::milliseconds{600},
                            quint16 port = 9100);
