#include "platform/SingleInstance.h"

#include "platform/LocalSocketServer.h"
#include "platform/Paths.h"
#include "platform/ProcessLock.h"
#include "platform/SocketFolder.h"
#include "platform/vpn/ServiceLink.h"

#include <QDeadlineTimer>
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
    // Closing removes the socket file: done while the root is still ours, never after a launch that took
    // it next has bound a socket of its own there.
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
    // The root's own folder decides who holds the root: app.lock, the socket and the runtime folder are
    // files inside it, which anything may delete, replace or rename while the holder runs.
    const QString root = Paths::instanceRoot();
    if (QString reason; !Paths::ensurePrivateDir(root, &reason)) {
        *error = QStringLiteral("cannot create %1: %2").arg(root, reason);
        return Role::Failed;
    }
    m_rootLock = std::make_unique<ProcessLock>();
    m_lock = std::make_unique<ProcessLock>();

    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Tried again on every round: a holder that exits while we wait leaves the root to us. The kernel
        // keeps the locks for the holder's life, so whatever the files hold never keeps a launch out.
        ProcessLock::Result lock = m_rootLock->tryLockFolder(root, error);
        // app.lock names the holder's pid for people and scripts.
        if (lock == ProcessLock::Result::Acquired)
            lock = m_lock->tryLock(lockPath(), error);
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
    m_server = new LocalSocketServer(this);
    if (!m_server->listenIn(Paths::runtimeRoot(), kSocketName, error))
        return false;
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
