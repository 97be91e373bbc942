/*
 * Sends one DNS question over UDP and gathers the matching answers in a coroutine. start must
 * succeed before lookup can find anything; without a socket the result is an empty list. The
 * socket joins no multicast group, so it relies on answers sent to its own port. stop may come
 * while a lookup is suspended, and the lookup then returns what it has.
 */
#include "app/printing/mdns_client.h"

#include "app/printing/printer_signal_wait.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QNetworkDatagram>
#include <QVariant>

MdnsClient::MdnsClient(Options options) : _options(std::move(options)) {}

MdnsClient::~MdnsClient() = default;

bool MdnsClient::start()
{
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(_options.bindAddress, 0, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(255));
    // The socket is stored only after a successful bind, so a failed start leaves the member as it
    // was.
    _socket = std::move(socket);
    return true;
}

void MdnsClient::stop()
{
    if (_socket)
        _socket->close();
    // A suspended lookup tests this pointer when it resumes, so the reset is what tells it to end.
    _socket.reset();
}

namespace {

bool sameRecord(const mdns::Record& a, const mdns::Record& b)
{
    return a.type == b.type && a.target == b.target && a.port == b.port && a.ipv4 == b.ipv4 &&
           a.name.compare(b.name, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The client must outlive the returned task, which reads its members after each wait. The name is
// taken by value so that the coroutine keeps its own copy.
QCoro::Task<QList<mdns::Record>> MdnsClient::lookup(QString name, quint16 type, std::chrono::milliseconds idle)
{
    QList<mdns::Record> answers;
    if (!_socket)
        co_return answers;
    QUdpSocket* socket = _socket.get();
    PrinterSignalWait wait;
    wait.on(socket, &QUdpSocket::readyRead);
    if (socket->writeDatagram(mdns::encodeQuery(name, type), _options.target, _options.targetPort) < 0)
        co_return answers;

    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    while (true) {
        // Only a new match restarts the clock. With an idle time of 500 ms and a match at 300 ms,
        // the lookup ends at 800 ms; repeats and unrelated traffic do not extend it.
        const auto left = idle - std::chrono::milliseconds(sinceAnswer.elapsed());
        if (left.count() <= 0 || !co_await wait.wait(left))
            break;
        // The raw socket pointer dangles once stop has run, so this test must precede any use of
        // it.
        if (!_socket)
            break;  // stopped meanwhile
        while (socket->hasPendingDatagrams()) {
            const auto records = mdns::parseResponse(socket->receiveDatagram().data());
            if (!records)
                continue;
            for (const mdns::Record& rec : *records) {
                if (rec.type != type || rec.name.compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                if (std::any_of(answers.cbegin(), answers.cend(), [&](const auto& a) { return sameRecord(a, rec); }))
                    continue;
                answers.append(rec);
                sinceAnswer.restart();
            }
        }
    }
    co_return answers;
}
