/*
 * Runs fake relays on given local addresses: each relay listens on every status port and every
 * tunnel port, tunnel ports accept and discard, and status ports answer one HTTP request per
 * connection with a JSON load report. How and when a status port answers follows the Status stored
 * for its "host:port" key, read once the request headers are complete. Per-endpoint request
 * counts, the set of connections with a request in flight and the peak of that set are kept for
 * tests to read. close() drops every listening server.
 */
#include "RelayFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cmath>

namespace {
// Padding added by HugeBody, the gap between TrickleBody bytes, and the most request bytes read
// before the blank line ends the header.
constexpr int kHugeBodyBytes = 256 * 1024;
constexpr int kTrickleIntervalMs = 100;
constexpr qint64 kMaxRequestHeaderBytes = 16 * 1024;

// Connection: close and an exact Content-Length tell the client the body ends with this write.
QByteArray response(int code, const QByteArray& reason, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

RelayFixture::RelayFixture(QObject* parent) : QObject(parent) {}

RelayFixture::~RelayFixture() = default;

QString RelayFixture::key(const QHostAddress& host, quint16 port) {
    return host.toString() + QLatin1Char(':') + QString::number(port);
}

// Stops at the first port that fails to listen; servers already listening stay in m_servers until
// close().
bool RelayFixture::addRelay(const QHostAddress& host, QString* error) {
    for (quint16 port : kStatusPorts) {
        if (!listenStatus(host, port, error))
            return false;
    }
    for (quint16 port : kTunnelPorts) {
        if (!listenTunnel(host, port, error))
            return false;
    }
    return true;
}

bool RelayFixture::listenStatus(const QHostAddress& host, quint16 port, QString* error) {
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(host, port)) {
        if (error)
            *error = key(host, port) + QStringLiteral(": ") + server->errorString();
        return false;
    }
    const QString endpoint = key(host, port);
    // The raw server pointer stays valid while m_servers owns it; the endpoint is captured to
    // count and look up requests.
    connect(server.get(), &QTcpServer::newConnection, this, [this, s = server.get(), endpoint] {
        while (QTcpSocket* socket = s->nextPendingConnection())
            serveStatus(socket, endpoint);
    });
    m_servers.push_back(std::move(server));
    return true;
}

bool RelayFixture::listenTunnel(const QHostAddress& host, quint16 port, QString* error) {
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(host, port)) {
        if (error)
            *error = key(host, port) + QStringLiteral(": ") + server->errorString();
        return false;
    }
    // Accepts and stays quiet; the latency probe only needs the handshake.
    connect(server.get(), &QTcpServer::newConnection, this, [s = server.get()] {
        while (QTcpSocket* socket = s->nextPendingConnection()) {
            // Incoming bytes are read and dropped so they do not pile up, and each socket is freed
            // once its peer disconnects.
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_servers.push_back(std::move(server));
    return true;
}

void RelayFixture::close() {
    // Destroys the listening servers, along with any tunnel sockets, which remain children of
    // their server; status sockets were given this object as parent and survive.
    m_servers.clear();
}

void RelayFixture::setStatus(const QHostAddress& host, const Status& status) {
    for (quint16 port : kStatusPorts)
        setStatus(host, port, status);
}

void RelayFixture::setStatus(const QHostAddress& host, quint16 port, const Status& status) {
    // Takes effect for the next request whose headers complete; answers already scheduled keep the
    // status they copied.
    m_status.insert(key(host, port), status);
}

RelayFixture::Status RelayFixture::status(const QHostAddress& host, quint16 port) const {
    // An endpoint never set yields a default Status.
    return m_status.value(key(host, port));
}

int RelayFixture::requestCount(const QHostAddress& host, quint16 port) const {
    return m_requests.value(key(host, port));
}

void RelayFixture::resetCounters() {
    m_requests.clear();
    // The peak restarts from the connections still open rather than zero, so requests already in
    // flight keep counting.
    m_maxConcurrent = int(m_open.size());
}

QByteArray RelayFixture::statusBody(double load, bool withIdle) {
    constexpr qint64 capacity = 100;
    // active is load times 100, rounded and clamped: load 0.374 gives 37 active and 63 idle, load
    // 1.5 gives 100 and 0, while load is written as given.
    const qint64 active = qBound<qint64>(0, qRound64(load * capacity), capacity);
    QJsonObject body{{QStringLiteral("active"), active},
                     {QStringLiteral("capacity"), capacity},
                     {QStringLiteral("load"), load}};
    if (withIdle)
        body.insert(QStringLiteral("idle"), capacity - active);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::optional<RelayFixture::Mode> RelayFixture::modeFromName(const QString& name) {
    static const QHash<QString, Mode> modes{{QStringLiteral("normal"), Mode::Normal},
                                            {QStringLiteral("error"), Mode::ServerError},
                                            {QStringLiteral("missing-idle"), Mode::MissingIdle},
                                            {QStringLiteral("blackhole"), Mode::Blackhole},
                                            {QStringLiteral("huge"), Mode::HugeBody},
                                            {QStringLiteral("trickle"), Mode::TrickleBody}};
    const auto it = modes.constFind(name);
    // An unknown name yields nullopt rather than a default mode.
    return it == modes.constEnd() ? std::nullopt : std::optional<Mode>(*it);
}

void RelayFixture::serveStatus(QTcpSocket* socket, const QString& endpoint) {
    // Reparenting to the fixture keeps the socket alive when its listening server is destroyed.
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        requestDone(socket);
        socket->deleteLater();
    });
    // Shared so the buffer lives as long as the readyRead handler that captures it.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, endpoint, request] {
        // Once a request is in flight, any further bytes on the connection are discarded.
        if (m_open.contains(socket)) {
            socket->readAll(); // one request per connection
            return;
        }
        request->append(socket->readAll());
        // Aborts when 16 KiB arrive without the blank line that ends the headers; that request is
        // never counted.
        if (request->size() > kMaxRequestHeaderBytes) {
            socket->abort();
            return;
        }
        if (!request->contains("\r\n\r\n"))
            return;
        // Counted only when the header is complete; the Status is copied now, so a later setStatus
        // does not change this answer.
        m_open.insert(socket, true);
        m_maxConcurrent = qMax(m_maxConcurrent, int(m_open.size()));
        m_requests[endpoint] += 1;
        const Status status = m_status.value(endpoint);
        // Blackhole requests stay counted and open until the client disconnects.
        if (status.mode == Mode::Blackhole)
            return;
        // With the socket as context, the timer is dropped if the socket is deleted before the
        // delay ends.
        QTimer::singleShot(status.delayMs, socket, [this, socket, status] { answer(socket, status); });
    });
}

void RelayFixture::answer(QTcpSocket* socket, const Status& status) {
    switch (status.mode) {
    case Mode::Normal:
        socket->write(response(200, "OK", statusBody(status.load)));
        break;
    case Mode::ServerError:
        socket->write(response(500, "Internal Server Error", statusBody(status.load)));
        break;
    case Mode::MissingIdle:
        socket->write(response(200, "OK", statusBody(status.load, false)));
        break;
    case Mode::HugeBody: {
        QByteArray body = statusBody(status.load);
        // Spaces go right after the opening brace, so the body stays valid JSON but exceeds 256
        // KiB.
        body.insert(1, QByteArray(kHugeBodyBytes, ' '));
        socket->write(response(200, "OK", body));
        break;
    }
    case Mode::TrickleBody: {
        // No Content-Length, then one space every 100 ms, so the body never ends; the timer is a
        // child of the socket and dies with it.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        timer->start(kTrickleIntervalMs);
        // Returns before the disconnect below, so the request stays open while the body trickles.
        return;
    }
    case Mode::Blackhole:
        return;
    }
    // A complete answer closes the connection and ends the request; the disconnected handler may
    // call requestDone again, which is harmless once the socket is removed.
    socket->disconnectFromHost();
    requestDone(socket);
}

void RelayFixture::requestDone(QTcpSocket* socket) {
    m_open.remove(socket);
}
