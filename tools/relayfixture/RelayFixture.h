#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

// Relays on loopback: each relay host answers the load report on the status ports (plain HTTP, any path)
// and accepts TCP connections on the tunnel ports. How each status endpoint answers is settable, so a
// test can make a relay slow, broken or silent.
class RelayFixture : public QObject {
    Q_OBJECT

public:
    enum class Mode {
        Normal,      // 200 with {"idle","active","capacity","load"}
        ServerError, // 500 with the same valid body
        MissingIdle, // 200 with a body that lacks "idle"
        Blackhole,   // reads the request, never answers
        HugeBody,    // 200 with a valid body padded far beyond any sane status size
        TrickleBody, // 200, then a byte every 100 ms, never finishing
    };
    struct Status {
        double load = 0.5;
        int delayMs = 0; // before the answer starts
        Mode mode = Mode::Normal;
    };

    static constexpr std::array<quint16, 2> kStatusPorts{8480, 8481};
    static constexpr std::array<quint16, 2> kTunnelPorts{8443, 8445};

    explicit RelayFixture(QObject* parent = nullptr);
    ~RelayFixture() override;

    // Serves a whole relay host: both status ports and both tunnel ports.
    bool addRelay(const QHostAddress& host, QString* error = nullptr);
    bool listenStatus(const QHostAddress& host, quint16 port, QString* error = nullptr);
    bool listenTunnel(const QHostAddress& host, quint16 port, QString* error = nullptr);
    // Stops listening everywhere (connections in progress are dropped with the fixture).
    void close();

    // How a status endpoint answers; the host form sets both status ports.
    void setStatus(const QHostAddress& host, const Status& status);
    void setStatus(const QHostAddress& host, quint16 port, const Status& status);
    Status status(const QHostAddress& host, quint16 port) const;

    // Requests seen by one status endpoint.
    int requestCount(const QHostAddress& host, quint16 port) const;
    // Most status requests in progress at one moment, over all endpoints.
    int maxConcurrentRequests() const { return m_maxConcurrent; }
    void resetCounters();

    // Text of a status body for the given settings (what Normal serves).
    static QByteArray statusBody(double load, bool withIdle = true);
    static std::optional<Mode> modeFromName(const QString& name);

private:
    static QString key(const QHostAddress& host, quint16 port);
    void serveStatus(QTcpSocket* socket, const QString& endpoint);
    void answer(QTcpSocket* socket, const Status& status);
    void requestDone(QTcpSocket* socket);

    std::vector<std::unique_ptr<QTcpServer>> m_servers;
    QHash<QString, Status> m_status;
    QHash<QString, int> m_requests;
    QHash<QTcpSocket*, bool> m_open; // status requests being answered
    int m_maxConcurrent = 0;
};
