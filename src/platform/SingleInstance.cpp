#include "platform/SingleInstance.h"

#include "platform/Paths.h"
#include "platform/ProcessLock.h"
#include "platform/SocketFolder.h"
#include "platform/vpn/ServiceLink.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <unistd.h>

namespace platform {

namespace {
const QString kSocketName = QStringLiteral("app.sock");
const QByteArray kRaise = "raise\n";
const QByteArray kRaised = "raised\n";
constexpr int kRetryMs = 50;
constexpr qsizetype kMaxRequestBytes = 64;

// Asks the holder of the root to show its window. False when it does not answer in time.
bool askHolderToRaise(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    if (!vpn::ServiceLink::peerIsSameUser(socket.socketDescriptor()))
        return false;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
    return answer == kRaised;
}
} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    // Before the socket folder's descriptor goes: the server's address may name the folder through it.
    delete m_server;
}

QString SingleInstance::lockPath()
{
    return Paths::runtimeRoot() + QStringLiteral("/app.lock");
}

QString SingleInstance::socketPath()
{
    return Paths::runtimeRoot() + QLatin1Char('/') + kSocketName;
}

SingleInstance::Role SingleInstance::claim(int timeoutMs, QString* error)
{
    if (QString reason; !Paths::ensurePrivateDir(Paths::runtimeRoot(), &reason)) {
        *error = QStringLiteral("cannot create %1: %2").arg(Paths::runtimeRoot(), reason);
        return Role::Failed;
    }
    m_lock = std::make_unique<ProcessLock>();

    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Tried again on every round: a holder that exits while we wait leaves the root to us. The kernel
        // keeps the lock for the holder's life, so whatever the file holds never keeps a launch out.
        const ProcessLock::Result lock = m_lock->tryLock(lockPath(), error);
        if (lock == ProcessLock::Result::Acquired)
            return listen(error) ? Role::Primary : Role::Failed;
        if (lock == ProcessLock::Result::Failed)
            return Role::Failed;
        // The holder listens once it has the lock; until then the socket may be missing or stale.
        const int connected = SocketFolder(Paths::runtimeRoot()).connect(kSocketName);
        QLocalSocket socket;
        if (connected >= 0 && !socket.setSocketDescriptor(connected))
            ::close(connected);
        if (socket.state() == QLocalSocket::ConnectedState) {
            if (askHolderToRaise(socket, deadline))
                return Role::HandedOver;
            *error = QStringLiteral("BraskVPN is already running on this data root (%1) but does not answer")
                         .arg(Paths::dataRoot());
            return Role::Failed;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral("BraskVPN is already running on this data root (%1) but cannot be reached")
                         .arg(Paths::dataRoot());
            return Role::Failed;
        }
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::listen(QString* error)
{
    // Bound through the folder's descriptor when its path is too long for a socket address; owner-only.
    m_socketFolder = std::make_unique<SocketFolder>(Paths::runtimeRoot());
    const int listening = m_socketFolder->listen(kSocketName, error);
    if (listening < 0)
        return false;
    m_server = new QLocalServer(this);
    if (!m_server->listen(listening)) {
        ::close(listening);
        *error = QStringLiteral("cannot listen on %1: %2").arg(socketPath(), m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (!vpn::ServiceLink::peerIsSameUser(client->socketDescriptor())) {
            client->abort();
            continue;
        }
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            const QByteArray request = client->peek(kMaxRequestBytes + 1);
            if (!request.contains('\n') && request.size() <= kMaxRequestBytes)
                return; // not complete yet
            client->readAll();
            if (request == kRaise) {
                client->write(kRaised);
                client->flush();
                emit raiseRequested();
            }
            client->disconnectFromServer();
        });
    }
}

} // namespace platform
