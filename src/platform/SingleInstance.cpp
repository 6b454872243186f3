#include "platform/SingleInstance.h"

#include "platform/DataRootGuard.h"
#include "platform/LocalSocketServer.h"
#include "platform/Paths.h"
#include "platform/ProcessLock.h"
#include "platform/SocketFolder.h"
#include "platform/vpn/ServiceLink.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
const QByteArray kRaise = "raise\n";
const QByteArray kRaised = "raised\n";
// The app that answers no longer holds the root the launch asked about (it was moved or deleted).
const QByteArray kNotHolding = "not-holding\n";
constexpr int kRetryMs = 50;
constexpr int kRootCheckMs = 2000;
constexpr qsizetype kMaxRequestBytes = 64;

enum class Answer { Raised, NotHolding, Gone, Silent };

// Asks the app of the root to show its window.
Answer askHolderToRaise(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    if (!vpn::ServiceLink::peerIsSameUser(socket.socketDescriptor()))
        return Answer::Silent;
    socket.write(kRaise);
    QByteArray answer;
    if (socket.waitForBytesWritten(int(deadline.remainingTime()))) {
        while (!answer.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
            answer += socket.readAll();
    }
    if (answer == kRaised)
        return Answer::Raised;
    if (answer == kNotHolding)
        return Answer::NotHolding;
    // Closed without a word: no app is there any more. A holder that just ended may have left its
    // socket (and its lock) to a child it forked, until that child execs.
    if (answer.isEmpty() && socket.state() == QLocalSocket::UnconnectedState && !deadline.hasExpired())
        return Answer::Gone;
    return Answer::Silent;
}

QString socketNameOf(const QString& key) { return QStringLiteral("app-%1.sock").arg(key); }
// In the abstract namespace, which any user of the machine shares: only an app of ours counts there.
QString beaconNameOf(const QString& key) { return QStringLiteral("/BraskVPN/app-%1").arg(key); }

// Connects `socket` to the app of the root by its socket file, or else by its beacon; false when neither
// leads to an app of this user's.
bool connectToHolder(QLocalSocket& socket, const QString& key, const QDeadlineTimer& deadline)
{
    const int connected = SocketFolder(Paths::runtimeRoot()).connect(socketNameOf(key));
    if (connected >= 0 && !socket.setSocketDescriptor(connected))
        ::close(connected);
    if (socket.state() == QLocalSocket::ConnectedState)
        return true;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(beaconNameOf(key));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    if (vpn::ServiceLink::peerIsSameUser(socket.socketDescriptor()))
        return true;
    socket.abort();
    return false;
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
    return Paths::dataRoot() + QStringLiteral("/app.lock");
}

QString SingleInstance::socketName()
{
    return socketNameOf(Paths::dataRootKey());
}

QString SingleInstance::socketPath()
{
    return Paths::runtimeRoot() + QLatin1Char('/') + socketName();
}

SingleInstance::Role SingleInstance::claim(int timeoutMs, QString* error)
{
    const QString root = Paths::dataRoot();
    for (const QString& folder : {Paths::runtimeRoot(), root}) {
        if (QString reason; !Paths::ensurePrivateDir(folder, &reason)) {
            *error = QStringLiteral("cannot create %1: %2").arg(folder, reason);
            return Role::Failed;
        }
    }
    m_lock = std::make_unique<ProcessLock>();
    m_key = Paths::dataRootKey();

    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The app of this root is asked first: its lock guards the folder it locked, which may no longer be
        // the one this path names. Until it listens the socket may be missing or stale; its beacon is
        // there for as long as it runs, even when its lock file and socket were deleted.
        QLocalSocket socket;
        if (connectToHolder(socket, m_key, deadline)) {
            const Answer answer = askHolderToRaise(socket, deadline);
            if (answer == Answer::Raised)
                return Role::HandedOver;
            if (answer == Answer::Silent) {
                *error = QStringLiteral("BraskVPN is already running on this data root (%1) but does not answer")
                             .arg(root);
                return Role::Failed;
            }
        }
        // Tried again on every round: a holder that exits while we wait leaves the root to us. The kernel
        // keeps the lock for the holder's life, so whatever the file holds never keeps a launch out.
        const ProcessLock::Result lock = m_lock->tryLock(lockPath(), error);
        if (lock == ProcessLock::Result::Acquired) {
            DataRootGuard::hold(root, m_lock->folder());
            DataRootGuard::holdCurrent();
            if (!listen(error))
                return Role::Failed;
            m_rootTimer = new QTimer(this);
            connect(m_rootTimer, &QTimer::timeout, this, &SingleInstance::checkRoot);
            m_rootTimer->start(kRootCheckMs);
            return Role::Primary;
        }
        if (lock == ProcessLock::Result::Failed)
            return Role::Failed;
        if (deadline.hasExpired()) {
            *error = QStringLiteral("the lock of this data root (%1) is held, but no app answers for it: it "
                                    "cannot be reached")
                         .arg(lockPath());
            return Role::Failed;
        }
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::checkRoot()
{
    if (m_rootLost)
        return false;
    if (DataRootGuard::intact() && holdsLockFile()) {
        listenAgainIfGone();
        return true;
    }
    m_rootLost = true;
    DataRootGuard::giveUp();
    if (m_rootTimer)
        m_rootTimer->stop();
    // Stops listening before it tells a launch so: its socket file is gone before that launch binds one.
    if (m_server)
        m_server->close();
    if (m_beacon)
        m_beacon->close();
    emit rootLost();
    return false;
}

bool SingleInstance::holdsLockFile()
{
    const ProcessLock& current = m_retaken ? *m_retaken : *m_lock;
    struct stat info {};
    if (::lstat(QFile::encodeName(lockPath()).constData(), &info) == 0 &&
        ProcessLock::FileId{info.st_dev, info.st_ino} == current.file())
        return true;
    // app.lock was deleted or replaced while this app runs: it locks the file there now too, so a later
    // launch still finds the root held. Only a process that took it first makes this one step back.
    auto again = std::make_unique<ProcessLock>();
    QString error;
    const ProcessLock::Result result = again->tryLock(lockPath(), &error);
    if (result == ProcessLock::Result::Held || (result == ProcessLock::Result::Acquired && !(again->folder() == m_lock->folder())))
        return false;
    if (result == ProcessLock::Result::Acquired)
        m_retaken = std::move(again);
    return true; // a failure to take it (a full disk) is tried again on the next check
}

bool SingleInstance::listen(QString* error)
{
    if (!listenOnSocketFile(error))
        return false;
    // Another user may hold the name already (anyone can bind any name there): the app then does without.
    m_beacon = new QLocalServer(this);
    m_beacon->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (m_beacon->listen(beaconNameOf(m_key)))
        connect(m_beacon, &QLocalServer::newConnection, this, [this] { onNewConnection(m_beacon); });
    return true;
}

bool SingleInstance::listenOnSocketFile(QString* error)
{
    auto server = std::make_unique<LocalSocketServer>(this);
    if (!server->listenIn(Paths::runtimeRoot(), socketNameOf(m_key), error))
        return false;
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, [this] { onNewConnection(m_server); });
    return true;
}

void SingleInstance::listenAgainIfGone()
{
    if (m_server && m_server->isInPlace())
        return;
    // Its socket file or the runtime folder was deleted or renamed: a new one where launches look for it.
    // This app holds the root's lock, so whatever is at that name now is no other app's. Until then (a
    // full disk) the beacon still answers, and the next check tries again. The old server goes later: a
    // launch it accepted may be asking right now.
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    QString error;
    if (Paths::ensurePrivateDir(Paths::runtimeRoot(), &error))
        listenOnSocketFile(&error);
}

void SingleInstance::onNewConnection(QLocalServer* server)
{
    while (QLocalSocket* client = server->nextPendingConnection()) {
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
                const bool holding = checkRoot();
                client->write(holding ? kRaised : kNotHolding);
                client->flush();
                if (holding)
                    emit raiseRequested();
            }
            client->disconnectFromServer();
        });
    }
}

} // namespace platform
