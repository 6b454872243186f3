#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QString>

// A one-route HTTPS server on loopback (127.0.46.1, the address the test certificates name) that stands
// in for the maker's web server: answers every request with the configured status and body, or never
// answers at all. Keeps the head of each request it received. Certificates come from tests/fixtures/tls.
class VersionServer : public QObject {
public:
    // `certificate`: "test-server" (signed by the test authority) or "self-signed".
    explicit VersionServer(const QString& certificate = QStringLiteral("test-server"));

    // A file of tests/fixtures/tls.
    static QString fixture(const QString& name);
    // A version policy file with this minimum and "3.1.4" as the latest version.
    static QByteArray policy(const QString& minimum,
                             const QString& download = QStringLiteral("https://downloads.example/app"));

    QString hostAndPort() const;

    int status = 200;
    QByteArray body;
    bool silent = false;
    // Hostile answers: this many bytes of extra header lines before the answer, or the body sent one
    // byte every `trickleMs`.
    qsizetype extraHeaderBytes = 0;
    int trickleMs = 0;
    QList<QByteArray> requests;
    int connections = 0;
    int closedByPeer = 0;

private:
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket);

    QSslServer m_server;
};
