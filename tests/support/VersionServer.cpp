#include "VersionServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslKey>
#include <QSslSocket>
#include <memory>

namespace {

const QString kHost = QStringLiteral("127.0.46.1");

} // namespace

VersionServer::VersionServer(const QString& certificate)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QFile cert(fixture(certificate + ".pem"));
    QFile key(fixture(certificate + ".key"));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        qFatal("cannot read the TLS fixture");
    tls.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
    tls.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(tls);
    if (!m_server.listen(QHostAddress(kHost), 0))
        qFatal("cannot listen on %s", qPrintable(kHost));
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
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
    return kHost + QLatin1Char(':') + QString::number(m_server.serverPort());
}

void VersionServer::serve(QTcpSocket* socket)
{
    ++connections;
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests.append(buffer->left(end));
        buffer->clear();
        if (silent)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/json\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    });
}
