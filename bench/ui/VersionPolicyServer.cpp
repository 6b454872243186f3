/*
 * Serves a fixed version policy over TLS on a loopback address: the constructor loads the test
 * certificate and key, listens on a free port and hands each accepted socket to answer, then
 * writes a copy of the demo deployment naming that host and port and the test CA, and exports its
 * path in BRASKVPN_DEPLOYMENT. Any failed step stores a message in m_error and returns, leaving
 * the later steps undone.
 */
#include "VersionPolicyServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace {
// The test certificate names this address.
const QString kHost = QStringLiteral("127.0.46.2");

QString fixture(const QString& name) { return QStringLiteral(BRASKVPN_SOURCE_DIR "/tests/fixtures/tls/") + name; }
} // namespace

VersionPolicyServer::VersionPolicyServer()
{
    QFile cert(fixture(QStringLiteral("test-server.pem")));
    QFile key(fixture(QStringLiteral("test-server.key")));
    QFile demo(QStringLiteral(BRASKVPN_DEMO_DEPLOYMENT));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly) || !demo.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the TLS fixtures or the demo deployment");
        return;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
    config.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
    m_server.setSslConfiguration(config);
    // Port 0 lets the system pick a free port, which is read back into the deployment below.
    if (!m_server.listen(QHostAddress(kHost), 0)) {
        m_error = QStringLiteral("cannot listen on %1: %2").arg(kHost, m_server.errorString());
        return;
    }
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            answer(socket);
    });

    QJsonObject deployment = QJsonDocument::fromJson(demo.readAll()).object();
    deployment.insert(QStringLiteral("web_server_host"),
                      kHost + QLatin1Char(':') + QString::number(m_server.serverPort()));
    deployment.insert(QStringLiteral("extra_ca_file"), fixture(QStringLiteral("test-ca.pem")));
    QFile file(m_dir.filePath(QStringLiteral("deployment.json")));
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(deployment).toJson()) < 0) {
        m_error = QStringLiteral("cannot write the deployment");
        return;
    }
    // Set last, so the variable is exported only when every earlier step succeeded.
    qputenv("BRASKVPN_DEPLOYMENT", QFile::encodeName(file.fileName()));
}

void VersionPolicyServer::answer(QTcpSocket* socket)
{
    // As a child of the server, a socket that never disconnects is deleted with the server; the
    // disconnected connection deletes the others.
    socket->setParent(this);
    connect(socket, &QIODevice::readyRead, socket, [socket] {
        // One answer, to the first bytes of the request; the connection closes after it.
        socket->readAll();
        // Later readyRead signals on the same connection are drained and ignored, so each socket
        // gets at most one response.
        if (socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        const QByteArray policy =
            R"({"latest_version":"9.9.9","minimum_required":"9.9.9","download_url":"https://127.0.46.2/download"})";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(policy.size()) + "\r\nConnection: close\r\n\r\n" + policy);
        socket->disconnectFromHost();
    });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
}
