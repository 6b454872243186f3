#include "VersionServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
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
    connect(socket, &QTcpSocket::disconnected, this, [this] { ++closedByPeer; });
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
        answer(socket);
    });
}

void VersionServer::answer(QTcpSocket* socket)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    const QByteArray padding = "X-Padding: " + QByteArray(1000, 'p') + "\r\n";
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
    connect(timer, &QTimer::timeout, socket, [socket, timer, answer, sent = headEnd]() mutable {
        socket->write(answer.mid(sent++, 1));
        if (sent == answer.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(trickleMs);
}
