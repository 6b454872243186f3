#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QTcpServer;
class QTcpSocket;

// A one-route HTTP server on loopback that stands in for the maker's web server (HTTPS on 127.0.46.1, the
// address the test certificates name) or for a relay's status endpoint (plain HTTP on an address of the
// caller's): answers every request with the configured status and body, never answers at all, or answers
// in one of the hostile ways below. Keeps the head of each request it received. Certificates come from
// tests/fixtures/tls.
class VersionServer : public QObject {
public:
    // `certificate`: "test-server" (signed by the test authority) or "self-signed".
    explicit VersionServer(const QString& certificate = QStringLiteral("test-server"));
    // Plain HTTP on `host`, any free port.
    explicit VersionServer(const QHostAddress& host);
    ~VersionServer() override;

    // A file of tests/fixtures/tls.
    static QString fixture(const QString& name);
    // A version policy file with this minimum and "3.1.4" as the latest version.
    static QByteArray policy(const QString& minimum,
                             const QString& download = QStringLiteral("https://downloads.example/app"));

    QString hostAndPort() const;
    // "http://host:port" or "https://host:port", no path.
    QString url() const;

    // Answers that never end, sent as fast as the client takes them.
    enum class Endless {
        None,
        Headers,     // a status line, then header lines without end
        StatusLine,  // a status line without end
        ChunkedBody, // a chunked body of `unitBytes` chunks without end
        LengthBody,  // a body without end after "Content-Length: `claimedLength`"
    };

    int status = 200;
    QByteArray body;
    bool silent = false;
    // Hostile answers: this many bytes of extra header lines before the answer, or the body sent one
    // byte every `trickleMs`.
    qsizetype extraHeaderBytes = 0;
    int trickleMs = 0;
    Endless endless = Endless::None;
    qsizetype unitBytes = 4096;
    qint64 claimedLength = 0;
    // An endless answer pauses here, the connection left open: enough to tell a client that keeps
    // reading from one that stops, without filling the machine's memory.
    qint64 floodLimit = qint64(64) << 20;

    // The hostile ways by name (shared by tests and benchmarks): "endless-headers", "big-status-line",
    // "endless-chunks-4k", "endless-chunks-1m", "length-lies-small", "length-lies-huge", "trickle",
    // "silent"; "valid" answers normally. Returns false for an unknown name.
    static QStringList hostileModes();
    bool setMode(const QString& name);
    // Writes `head`, then `unit` again and again as fast as the peer reads, until `limit` bytes have been
    // queued in all or the connection ends.
    static void sendEndlessly(QTcpSocket* socket, const QByteArray& head, QByteArray unit, qint64 limit);

    QList<QByteArray> requests;
    int connections = 0;
    int closedByPeer = 0;
    // Bytes handed to the network over all connections.
    qint64 bytesSent = 0;

private:
    void listen(const QHostAddress& host);
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket);
    void flood(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
};
