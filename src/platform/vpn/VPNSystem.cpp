#include "platform/vpn/VPNSystem.h"

#include "platform/BundleInfo.h"
#include "platform/DataRootGuard.h"
#include "platform/DetachedProcess.h"
#include "platform/Paths.h"
#include "platform/SocketFolder.h"
#include "platform/vpn/ServiceLink.h"
#include "platform/vpn/VPNConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

namespace platform::vpn {

namespace {
constexpr int kRetryIntervalMs = 50;
constexpr int kServiceStartTimeoutMs = 10000;

PlatformError serviceUnavailable() {
    return PlatformError(QStringLiteral("VPNSystem"), 2, QStringLiteral("The VPN service is not available"));
}
} // namespace

QString findHelperExecutable(const QString& fileName, const char* overrideVariable) {
    if (overrideVariable) {
        const QString overridden = qEnvironmentVariable(overrideVariable);
        if (!overridden.isEmpty())
            return overridden;
    }
    // Next to the running program (a helper finds its sibling), in the installation's libexec folder,
    // and, for programs of the build tree only, in the build tree's tunnel/ folder.
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath();
        candidates << here + QLatin1Char('/') + fileName
                   << BundleInfo::installedHelperDir() + QLatin1Char('/') + fileName;
        if (BundleInfo::runsFromBuildTree())
            candidates << here + QStringLiteral("/../tunnel/") + fileName;
    }
    if (BundleInfo::runsFromBuildTree()) {
        const QString binaryDir = qEnvironmentVariable("BRASKVPN_BINARY_DIR");
        if (!binaryDir.isEmpty())
            candidates << binaryDir + QStringLiteral("/tunnel/") + fileName;
        candidates << QStringLiteral(BRASKVPN_BINARY_DIR "/tunnel/") + fileName;
    }
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

struct VPNSystem::Impl {
    VPNSystem* q = nullptr;
    QHash<QString, VPNConnection*> connections;
    QLocalSocket* socket = nullptr;
    QByteArray buffer;
    qint64 nextId = 1;
    QList<QByteArray> unsent; // requests waiting for the link
    struct Pending {
        QString op;
        Reply reply;
    };
    QHash<qint64, Pending> pending; // sent (or queued) requests waiting for their reply
    std::function<void(const QString&)> trace;
    QTimer retryTimer;
    QDeadlineTimer startDeadline;
    bool serviceLaunched = false;
    bool linkUp = false;

    void connectNow();
    void onConnected();
    void onLinkFailed();
    // The service could not be reached: start it if this link has not yet, try again soon, or give up.
    void retryOrGiveUp();
    void onReadyRead();
    void failAll();
    void handleMessage(const QJsonObject& message);
    void applyStatus(const QString& identifier, int value);
    bool launchService();
};

VPNSystem::VPNSystem() : d(new Impl) {
    d->q = this;
    d->retryTimer.setSingleShot(true);
    d->retryTimer.setInterval(kRetryIntervalMs);
    QObject::connect(&d->retryTimer, &QTimer::timeout, this, [this] { d->connectNow(); });
}

VPNSystem& VPNSystem::instance() {
    static VPNSystem* system = new VPNSystem;
    return *system;
}

VPNConnection& VPNSystem::connection(const QString& identifier) {
    VPNConnection*& connection = d->connections[identifier];
    if (!connection)
        connection = new VPNConnection(identifier, this);
    return *connection;
}

void VPNSystem::request(QJsonObject request, Reply reply) {
    const qint64 id = d->nextId++;
    request.insert(QStringLiteral("id"), id);
    const QString op = request.value(QStringLiteral("op")).toString();
    if (d->trace)
        d->trace(QStringLiteral("send ") + op);
    const QByteArray framed = ServiceLink::frame(request);
    if (!ServiceLink::fits(framed)) {
        // The service would drop the link on it; the request alone fails.
        QTimer::singleShot(0, this, [reply = std::move(reply)] {
            reply({}, PlatformError(QStringLiteral("VPNSystem"), 4,
                                    QStringLiteral("The VPN configuration is too large")));
        });
        return;
    }
    d->pending.insert(id, {op, std::move(reply)});
    d->unsent.append(framed);
    if (d->socket && d->socket->state() == QLocalSocket::ConnectedState) {
        d->onConnected();
        return;
    }
    if (!d->socket && !d->retryTimer.isActive()) {
        d->serviceLaunched = false;
        d->startDeadline = QDeadlineTimer(kServiceStartTimeoutMs);
        d->connectNow();
    }
}

void VPNSystem::Impl::connectNow() {
    if (socket)
        return;
    // Through the folder's descriptor when the runtime root is too deep for a socket address. A local
    // connect completes at once or fails at once (nothing listens yet, or its queue is full).
    const int connected = SocketFolder(Paths::runtimeRoot()).connect(ServiceLink::socketName());
    if (connected < 0) {
        retryOrGiveUp();
        return;
    }
    auto* linked = new QLocalSocket(q);
    if (!linked->setSocketDescriptor(connected)) {
        ::close(connected);
        delete linked;
        retryOrGiveUp();
        return;
    }
    socket = linked;
    QObject::connect(socket, &QLocalSocket::readyRead, q, [this] { onReadyRead(); });
    QObject::connect(socket, &QLocalSocket::errorOccurred, q, [this] { onLinkFailed(); });
    QObject::connect(socket, &QLocalSocket::disconnected, q, [this] { onLinkFailed(); });
    onConnected();
}

void VPNSystem::Impl::onConnected() {
    if (!socket)
        return;
    if (!linkUp) {
        if (!ServiceLink::peerIsSameUser(socket->socketDescriptor())) {
            // Not our service: never hand it a profile.
            startDeadline = QDeadlineTimer(0);
            socket->abort();
            return;
        }
        linkUp = true;
    }
    for (const QByteArray& bytes : std::as_const(unsent))
        socket->write(bytes);
    unsent.clear();
}

void VPNSystem::Impl::onLinkFailed() {
    if (!socket)
        return;
    const bool wasUp = std::exchange(linkUp, false);
    QLocalSocket* old = std::exchange(socket, nullptr);
    old->disconnect(q);
    old->deleteLater();
    buffer.clear();
    if (wasUp) {
        // The service went away: its requests cannot be answered, and its tunnels ended with it.
        failAll();
        const QList<VPNConnection*> known = connections.values();
        for (VPNConnection* connection : known) {
            if (connection->m_status != VPNStatus::Invalid && connection->m_status != VPNStatus::Disconnected)
                applyStatus(connection->identifier(), static_cast<int>(VPNStatus::Disconnected));
        }
        return;
    }
    retryOrGiveUp();
}

void VPNSystem::Impl::retryOrGiveUp() {
    if (startDeadline.hasExpired()) {
        failAll();
        return;
    }
    if (!serviceLaunched) {
        serviceLaunched = true;
        if (!launchService()) {
            failAll();
            return;
        }
    }
    retryTimer.start();
}

void VPNSystem::Impl::failAll() {
    unsent.clear();
    const auto waiting = std::exchange(pending, {});
    for (const Pending& request : waiting)
        QTimer::singleShot(0, q, [reply = request.reply] { reply({}, serviceUnavailable()); });
}

bool VPNSystem::Impl::launchService() {
    // A service started now would work on whatever folder the root's path names since it was moved.
    if (!DataRootGuard::intact())
        return false;
    const QString program = findHelperExecutable(QStringLiteral("braskvpn-vpnd"), "BRASKVPN_VPND");
    // The log exists owner-only before the child opens it by name (which would create it world-readable).
    if (program.isEmpty() || !Paths::ensurePrivateDir(Paths::runtimeRoot()) ||
        !Paths::ensurePrivateDir(Paths::runtimeRoot() + QStringLiteral("/logs")) ||
        !Paths::ensurePrivateFile(ServiceLink::logPath()))
        return false;
    // Detached: the service, and the tunnels it supervises, outlive this process. Its output goes to its
    // log, never to our terminal (or a test runner's pipe, which would wait for it). It starts with the
    // default signal actions, not with an ignore this process was started with (nohup).
    return startDetached(program, {}, ServiceLink::logPath());
}

void VPNSystem::Impl::onReadyRead() {
    buffer.append(socket->readAll());
    QList<QJsonObject> messages;
    const bool ok = ServiceLink::takeMessages(buffer, &messages);
    for (const QJsonObject& message : std::as_const(messages))
        handleMessage(message);
    if (!ok && socket)
        socket->abort();
}

void VPNSystem::Impl::handleMessage(const QJsonObject& message) {
    if (message.contains(QStringLiteral("event"))) {
        if (message.value(QStringLiteral("event")).toString() == QLatin1String("status"))
            applyStatus(message.value(QStringLiteral("identifier")).toString(),
                        message.value(QStringLiteral("status")).toInt(-1));
        return;
    }
    const qint64 id = message.value(QStringLiteral("id")).toInteger(-1);
    const auto it = pending.find(id);
    if (it == pending.end())
        return;
    const Pending request = *it;
    pending.erase(it);
    if (trace)
        trace(QStringLiteral("reply ") + request.op);
    // Statuses carried by a reply are applied before the reply runs, so the caller reads them at once.
    for (const QJsonValue& value : message.value(QStringLiteral("profiles")).toArray())
        applyStatus(value.toObject().value(QStringLiteral("identifier")).toString(),
                    value.toObject().value(QStringLiteral("status")).toInt(-1));
    if (message.contains(QStringLiteral("status")))
        applyStatus(message.value(QStringLiteral("identifier")).toString(),
                    message.value(QStringLiteral("status")).toInt(-1));
    std::optional<PlatformError> error;
    if (!message.value(QStringLiteral("ok")).toBool()) {
        const QJsonObject e = message.value(QStringLiteral("error")).toObject();
        error = PlatformError(e.value(QStringLiteral("domain")).toString(QStringLiteral("VPNSystem")),
                              e.value(QStringLiteral("code")).toInt(),
                              e.value(QStringLiteral("description")).toString());
    }
    request.reply(message, error);
}

void VPNSystem::Impl::applyStatus(const QString& identifier, int value) {
    VPNStatus status;
    if (identifier.isEmpty() || !statusFromInt(value, &status))
        return;
    VPNConnection& connection = q->connection(identifier);
    if (connection.m_status == status)
        return;
    connection.m_status = status;
    emit q->statusDidChange(identifier);
}

void VPNSystem::resetForTesting() {
    d->retryTimer.stop();
    d->linkUp = false;
    if (d->socket) {
        QLocalSocket* old = std::exchange(d->socket, nullptr);
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    d->buffer.clear();
    // Every request still waiting gets its failure, so no caller waits for ever (a coroutine left
    // suspended on a dropped reply is never freed).
    d->failAll();
    qDeleteAll(d->connections);
    d->connections.clear();
}

void VPNSystem::setTraceForTesting(std::function<void(const QString&)> trace) {
    d->trace = std::move(trace);
}

void VPNSystem::injectStatusForTesting(const QString& identifier, VPNStatus status) {
    d->applyStatus(identifier, static_cast<int>(status));
}

} // namespace platform::vpn
