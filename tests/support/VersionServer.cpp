/*
 * Serves HTTP or HTTPS on loopback for tests. Each socket buffers input until a blank line ends
 * the request head, records that head, and then stays silent, sends a normal answer (optionally
 * padded or trickled), or floods an endless one. Behavior comes from the public fields, which are
 * read as each head arrives. The counters are updated from socket signals.
 */
#include "VersionServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <memory>

namespace {

const QString kHost = QStringLiteral("127.0.46.1");

} // namespace

VersionServer::VersionServer(const QString& certificate) : m_tls(true)
{
    // Starts from the default configuration and adds the fixture's certificate and EC private key;
    // clients are not asked for a certificate.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QFile cert(fixture(certificate + ".pem"));
    QFile key(fixture(certificate + ".key"));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        qFatal("cannot read the TLS fixture");
    tls.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
    tls.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    listen(QHostAddress(kHost));
}

VersionServer::VersionServer(const QHostAddress& host) : m_server(std::make_unique<QTcpServer>())
{
    listen(host);
}

VersionServer::~VersionServer() = default;

void VersionServer::listen(const QHostAddress& host)
{
    // Port 0 lets the system pick a free port, which hostAndPort reads back; if listening fails,
    // the test program ends.
    if (!m_server->listen(host, 0))
        qFatal("cannot listen on %s", qPrintable(host.toString()));
    // One signal can leave several connections pending, so the loop takes them all.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

QString VersionServer::fixture(const QString& name)
{
    const QString path = QStringLiteral(BRASKVPN_TLS_FIXTURES "/") + name;
    if (!QFile::exists(path))
        qFatal("missing TLS fixture %s", qPrintable(name));
    return path;
}

QByteArray VersionServer::policy(const QString& minimum, const QString& download)
{
    return QJsonDocument(
               QJsonObject{{"latest_version", "3.1.4"}, {"minimum_required", minimum}, {"download_url", download}})
        .toJson(QJsonDocument::Compact);
}

QString VersionServer::hostAndPort() const
{
    return m_server->serverAddress().toString() + QLatin1Char(':') + QString::number(m_server->serverPort());
}

QString VersionServer::url() const
{
    return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + hostAndPort();
}

QStringList VersionServer::hostileModes()
{
    return {QStringLiteral("endless-headers"),   QStringLiteral("big-status-line"),
            QStringLiteral("endless-chunks-4k"), QStringLiteral("endless-chunks-1m"),
            QStringLiteral("length-lies-small"), QStringLiteral("length-lies-huge"),
            QStringLiteral("trickle"),           QStringLiteral("silent")};
}

bool VersionServer::setMode(const QString& name)
{
    // Sets the three flood fields together; modes that are not floods leave them untouched, so
    // setMode adds to earlier settings rather than resetting them.
    const auto endlessAnswer = [this](Endless kind, qsizetype unit, qint64 claimed = 0) {
        endless = kind;
        unitBytes = unit;
        claimedLength = claimed;
    };
    if (name == QLatin1String("valid"))
        return true;
    if (name == QLatin1String("endless-headers"))
        endlessAnswer(Endless::Headers, 1024);
    else if (name == QLatin1String("big-status-line"))
        endlessAnswer(Endless::StatusLine, 4096);
    else if (name == QLatin1String("endless-chunks-4k"))
        endlessAnswer(Endless::ChunkedBody, 4096);
    else if (name == QLatin1String("endless-chunks-1m"))
        endlessAnswer(Endless::ChunkedBody, 1 << 20);
    else if (name == QLatin1String("length-lies-small")) // claims less than a small body cap
        endlessAnswer(Endless::LengthBody, 4096, 4000);
    else if (name == QLatin1String("length-lies-huge"))
        endlessAnswer(Endless::LengthBody, 4096, qint64(1) << 40);
    else if (name == QLatin1String("trickle")) // the head at once, the body a byte every 100 ms
        trickleMs = 100;
    else if (name == QLatin1String("silent"))
        silent = true;
    else
        return false;
    return true;
}

void VersionServer::serve(QTcpSocket* socket)
{
    ++connections;
    // Parented to the server, so the sockets live on after this handler and are destroyed with the
    // server.
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, this, [this] { ++closedByPeer; });
    connect(socket, &QIODevice::bytesWritten, this, [this](qint64 bytes) { bytesSent += bytes; });
    // The shared buffer lives as long as this connection's handler and collects bytes until the
    // head is complete, since a head can arrive over several reads.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Only the head is kept; body bytes from the same read are dropped with the buffer.
        requests.append(buffer->left(end));
        buffer->clear();
        // A silent server still records the request, then leaves the connection open with nothing
        // sent.
        if (silent)
            return;
        if (endless != Endless::None)
            flood(socket);
        else
            answer(socket);
    });
}

void VersionServer::answer(QTcpSocket* socket)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    const QByteArray padding = "X-Padding: " + QByteArray(1000, 'p') + "\r\n";
    // Padding comes in whole 1013-byte lines, so the amount rounds up: extraHeaderBytes 1500 gives
    // two lines, 2026 bytes.
    for (qsizetype sent = 0; sent < extraHeaderBytes; sent += padding.size())
        head += padding;
    const QByteArray answer = head + "Content-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    if (trickleMs <= 0) {
        socket->write(answer);
        socket->disconnectFromHost();
        return;
    }
    // The head at once, the body a byte at a time.
    const qsizetype headEnd = answer.indexOf("\r\n\r\n") + 4;
    socket->write(answer.left(headEnd));
    auto* timer = new QTimer(socket);
    // The timer belongs to the socket; it stops after the last byte and then closes the
    // connection. A 50-byte body at 100 ms takes about 5 seconds.
    connect(timer, &QTimer::timeout, socket, [socket, timer, answer, sent = headEnd]() mutable {
        socket->write(answer.mid(sent++, 1));
        if (sent == answer.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(trickleMs);
}

void VersionServer::flood(QTcpSocket* socket)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    QByteArray unit;
    switch (endless) {
    case Endless::Headers:
        head = "HTTP/1.1 200 OK\r\n";
        // 13 is the length of "X-Padding: " plus "\r\n", so each line is unitBytes long: 1024
        // gives 1011 p's.
        unit = "X-Padding: " + QByteArray(qMax<qsizetype>(1, unitBytes - 13), 'p') + "\r\n";
        break;
    case Endless::StatusLine:
        // The status line never reaches CRLF: the O's continue it without end.
        head = "HTTP/1.1 200 ";
        unit = QByteArray(unitBytes, 'O');
        break;
    case Endless::ChunkedBody:
        head += "Transfer-Encoding: chunked\r\n\r\n";
        // Each chunk is its size in hex, CRLF, then that many spaces and CRLF: 4096 gives "1000".
        // No last chunk is ever sent.
        unit = QByteArray::number(unitBytes, 16) + "\r\n" + QByteArray(unitBytes, ' ') + "\r\n";
        break;
    case Endless::LengthBody:
        // The body runs past the claimed length: length-lies-small claims 4000 bytes but sends
        // 4096-byte units.
        head += "Content-Length: " + QByteArray::number(claimedLength) + "\r\n\r\n";
        unit = QByteArray(unitBytes, ' ');
        break;
    case Endless::None:
        return;
    }
    sendEndlessly(socket, head, unit, floodLimit);
}

void VersionServer::sendEndlessly(QTcpSocket* socket, const QByteArray& head, QByteArray unit, qint64 limit)
{
    // Written 64 KiB or more at a time and about 1 MiB kept queued, so the answer flows as fast as the
    // client reads it.
    while (unit.size() < (64 << 10))
        unit += unit;
    socket->write(head);
    auto* tls = qobject_cast<QSslSocket*>(socket);
    auto queuedInAll = std::make_shared<qint64>(head.size());
    const auto refill = [socket, tls, unit, limit, queuedInAll] {
        // For TLS, bytes not yet encrypted and sent count too, so the queue is not judged drained
        // while ciphertext is still piling up.
        const auto queued = [&] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
        // The head counts toward the limit, and the check comes before each write, so the total
        // can pass the limit by less than one unit.
        while (socket->state() == QAbstractSocket::ConnectedState && queued() < (1 << 20) &&
               *queuedInAll < limit) {
            if (socket->write(unit) < 0)
                break;
            *queuedInAll += unit.size();
        }
    };
    // Each drain of the socket, and for TLS each encrypted write, tops the queue up again; the
    // call below fills it for the first time.
    connect(socket, &QIODevice::bytesWritten, socket, refill);
    if (tls)
        connect(tls, &QSslSocket::encryptedBytesWritten, socket, refill);
    refill();
}
