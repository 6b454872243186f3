/*
 * Runs the per-user VPN service. It owns the profile store, accepts same-user clients on a local
 * socket, answers their line-framed JSON requests, and runs each profile's tunnel as a child
 * extension process. Each profile's Tunnel record holds its process, status, stop and restart
 * flags and an on-demand restart timer; handleStart, handleStop, onTunnelFinished and
 * restartOnDemand move it between states. setStatus broadcasts each status change to every client.
 * The service quits after an idle period with no clients, processes or pending restarts, and shuts
 * down, stopping its tunnels first, when its data root goes.
 */
#include "platform/vpn/VPNService.h"

#include "platform/AppGroupContainer.h"
#include "platform/AtomicFile.h"
#include "platform/DataRootGuard.h"
#include "platform/LocalSocketServer.h"
#include "platform/LogText.h"
#include "platform/Paths.h"
#include "platform/RootWatch.h"
#include "platform/SignalDefaults.h"
#include "platform/vpn/ServiceLink.h"
#include "platform/vpn/TunnelHeartbeat.h"
#include "platform/vpn/TunnelProviderManager.h"
#include "platform/vpn/VPNSystem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
#include <unistd.h>

namespace platform::vpn {

namespace {
const QString kIdentifier = QStringLiteral("identifier");
const QString kStatus = QStringLiteral("status");

// Failed replies carry ok=false and a VPNSystem-domain error; onClientData marks every other reply
// ok=true. Codes used in this file: 3 for a profile find fails on, 7 for a disabled one, 8 for a
// stopping service or a failed launch.
QJsonObject errorReply(int code, const QString& description) {
    return QJsonObject{
        {QStringLiteral("ok"), false},
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("domain"), QStringLiteral("VPNSystem")},
                                              {QStringLiteral("code"), code},
                                              {QStringLiteral("description"), description}}}};
}

// A restart needs the profile enabled, on-demand switched on, and at least one rule whose action
// is "connect". The rule's interface match is not consulted, so a connect rule for Wi-Fi alone
// still qualifies.
bool wantsOnDemandStart(const QJsonObject& profile) {
    if (!profile.value(QStringLiteral("enabled")).toBool() ||
        !profile.value(QStringLiteral("onDemandEnabled")).toBool())
        return false;
    for (const QJsonValue& rule : profile.value(QStringLiteral("onDemandRules")).toArray()) {
        if (rule.toObject().value(QStringLiteral("action")).toString() == QLatin1String("connect"))
            return true;
    }
    return false;
}
} // namespace

VPNService::VPNService(QObject* parent) : QObject(parent) {
    // A single single-shot timer: updateIdleTimer starts it when nothing is going on and stops it
    // otherwise. If it fires, the event loop is asked to quit.
    m_idleTimer = new QTimer(this);
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(kIdleExitMs);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        log(QStringLiteral("idle, exiting"));
        QCoreApplication::quit();
    });
}

VPNService::~VPNService() {
    // Normally shutDown() has ended every tunnel already; a tunnel still here gets the same clean stop.
    for (Tunnel& tunnel : m_tunnels) {
        if (!tunnel.process)
            continue;
        QProcess* process = tunnel.process;
        // The process's signals to this service are cut first, so its finished signal cannot run
        // onTunnelFinished while the service is being destroyed.
        process->disconnect(this);
        process->terminate();
        // SIGTERM first, then SIGKILL after the grace period, with a last one-second wait.
        if (!process->waitForFinished(kStopGraceMs)) {
            process->kill();
            process->waitForFinished(1000);
        }
        markStoppedIfItCouldNot(tunnel, process);
    }
    // Its path names the next root's file once this root is gone (the runtime folder inside it).
    if (m_lock && m_lock->isLocked() && DataRootGuard::allowsWrite(m_pidPath))
        QFile::remove(m_pidPath);
    // Closing removes the socket file: done while the lock is still ours, never after a service that took
    // it next has bound a socket of its own there.
    delete m_server;
}

// An empty result means no extension for that bundle identifier; launch turns it into a refusal
// that names the bundle.
QString VPNService::extensionExecutable(const QString& providerBundleIdentifier) {
    // The installed extensions: a fixed table, so a profile's text never picks what gets executed.
    if (providerBundleIdentifier == kTunnelBundleId)
        return findHelperExecutable(QStringLiteral("braskvpn-tunnel"), "BRASKVPN_TUNNEL_EXTENSION");
    return {};
}

// The order matters: check the root, create the private runtime and logs folders, take the lock,
// and only then write the pid file and bind the socket. As a result, only the lock holder ever
// touches those two files. On failure it returns false with the reason in error, and the
// destructor cleans up whatever was already created.
bool VPNService::start(QString* error) {
    // Named once, for the root this service serves: in a shared runtime folder the names carry the root's
    // key, which the root's path gives to any folder that takes it later.
    const QString socketName = ServiceLink::socketName();
    const QString lockPath = ServiceLink::lockPath();
    m_pidPath = ServiceLink::pidPath();
    // Checked before anything is created, so no service ever starts for a root that is already
    // gone.
    if (!DataRootGuard::intact()) {
        *error = QStringLiteral("the data root %1 was moved or deleted").arg(Paths::dataRoot());
        return false;
    }
    if (QString reason; !Paths::ensurePrivateDir(Paths::runtimeRoot(), &reason) ||
                        !Paths::ensurePrivateDir(Paths::runtimeRoot() + QStringLiteral("/logs"), &reason)) {
        *error = QStringLiteral("cannot create %1: %2").arg(Paths::runtimeRoot(), reason);
        return false;
    }
    // Held for the service's life and dropped by the kernel when it ends: a lock file left damaged
    // (a power loss, a full disk) never keeps the service from starting.
    m_lock = std::make_unique<ProcessLock>();
    const ProcessLock::Result lock = m_lock->tryLock(lockPath, error);
    // Held is reported with this text. Any other result except Acquired returns with whatever
    // tryLock put in error.
    if (lock == ProcessLock::Result::Held)
        *error = QStringLiteral("another VPN service is running for %1").arg(Paths::runtimeRoot());
    if (lock != ProcessLock::Result::Acquired)
        return false;
    // Written only once the lock is ours, so two services never both write the pid file.
    writeFileAtomically(m_pidPath, QByteArray::number(qint64(::getpid())));
    m_server = new LocalSocketServer(this);
    if (!m_server->listenIn(Paths::runtimeRoot(), socketName, error))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &VPNService::onNewConnection);
    // Nothing may reach or charge a tunnel of a root that is gone: the service ends with its root.
    m_rootWatch = new RootWatch(this);
    connect(m_rootWatch, &RootWatch::lost, this, &VPNService::onRootLost);
    log(QStringLiteral("listening"));
    // Nothing is going on yet, so the idle countdown starts here; a service that no client ever
    // reaches exits after kIdleExitMs.
    updateIdleTimer();
    return true;
}

// Runs only once, guarded by m_shuttingDown. Closing the server refuses new clients, the idle
// timer is stopped, and each tunnel gets a normal stop. The quit comes from quitIfShutDownAndIdle:
// here if no process was running, otherwise from onTunnelFinished when the last process ends.
void VPNService::shutDown() {
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    log(QStringLiteral("stopping every tunnel, then exiting"));
    if (m_server)
        m_server->close();
    m_idleTimer->stop();
    // Loops over a copy of the keys, so nothing handleStop does to m_tunnels can disturb the loop.
    const QList<QString> identifiers = m_tunnels.keys();
    for (const QString& identifier : identifiers)
        handleStop(identifier);
    quitIfShutDownAndIdle();
}

// Quits only during a shutdown, and only when no tunnel process is left. Pending restart timers do
// not count, because shutDown's handleStop calls have already deleted them.
void VPNService::quitIfShutDownAndIdle() {
    if (!m_shuttingDown)
        return;
    for (const Tunnel& tunnel : std::as_const(m_tunnels)) {
        if (tunnel.process)
            return;
    }
    QCoreApplication::quit();
}

// The stop time is written only for a tunnel that had reported itself up, then ended as a crash,
// and whose configuration named an app group. A crash includes death by signal, so a tunnel killed
// after the grace period qualifies. An extension that exits normally is expected to have written
// its own stop time.
void VPNService::markStoppedIfItCouldNot(const Tunnel& tunnel, QProcess* process) {
    if (!tunnel.reportedUp || process->exitStatus() != QProcess::CrashExit || tunnel.appGroup.isEmpty())
        return;
    TunnelHeartbeat::markStopped(tunnel.appGroup);
}

// Written to stderr with a UTC timestamp to the millisecond, and flushed at once so a line is not
// left in a buffer if the process is killed.
void VPNService::log(const QString& line) const {
    const QString stamped =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + logEscaped(line);
    fprintf(stderr, "%s\n", stamped.toUtf8().constData());
    fflush(stderr);
}

void VPNService::onRootLost() {
    log(QStringLiteral("the data root %1 was moved or deleted").arg(Paths::dataRoot()));
    shutDown();
}

void VPNService::onNewConnection() {
    // A client that comes once the root is gone came by the root's old path, for another folder: it
    // gets no answer (stopping closes the server, which drops it).
    if (!m_rootWatch->check())
        return;
    // Drains every pending connection in one call. A client of another user is aborted before any
    // of its data is read.
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        if (!ServiceLink::peerIsSameUser(client->socketDescriptor())) {
            log(QStringLiteral("refused a client of another user"));
            client->abort();
            client->deleteLater();
            continue;
        }
        // Each accepted client gets its own input buffer in m_buffers, which is removed with the
        // client on disconnect. The idle timer is rechecked both when clients arrive and when they
        // leave.
        m_clients.append(client);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { onClientData(client); });
        connect(client, &QLocalSocket::disconnected, this, [this, client] {
            m_clients.removeAll(client);
            m_buffers.remove(client);
            client->deleteLater();
            updateIdleTimer();
        });
    }
    updateIdleTimer();
}

// A partial trailing line stays in the buffer until the next read.
void VPNService::onClientData(QLocalSocket* client) {
    QByteArray& buffer = m_buffers[client];
    buffer.append(client->readAll());
    QList<QJsonObject> requests;
    const bool ok = ServiceLink::takeMessages(buffer, &requests);
    // Whatever takeMessages returned is answered in order, even when it also reports a bad line;
    // only after that is the client aborted.
    for (const QJsonObject& request : std::as_const(requests)) {
        QJsonObject reply = handle(request);
        // Echoes the request's id so the client can match the reply. For a request without an id
        // the value is undefined, and inserting it leaves the reply with no id.
        reply.insert(QStringLiteral("id"), request.value(QStringLiteral("id")));
        // Only errorReply sets ok, so every other handler result, including the empty object from
        // start and stop, is marked ok here.
        if (reply.value(QStringLiteral("ok")).isUndefined())
            reply.insert(QStringLiteral("ok"), true);
        QByteArray framed = ServiceLink::frame(reply);
        // In practice an oversized loadAll reply. It is replaced by a short error with the same
        // id, so the client still gets exactly one reply for each request.
        if (!ServiceLink::fits(framed)) {
            QJsonObject tooLarge = errorReply(1, QStringLiteral("The VPN configuration store is too large to send"));
            tooLarge.insert(QStringLiteral("id"), request.value(QStringLiteral("id")));
            framed = ServiceLink::frame(tooLarge);
        }
        client->write(framed);
    }
    if (!ok) {
        log(QStringLiteral("dropped a client that sent a malformed message"));
        client->abort();
    }
}

// Dispatches on op; only loadAll ignores the identifier. Each branch returns either a result
// object or errorReply, and onClientData adds the id and ok.
QJsonObject VPNService::handle(const QJsonObject& request) {
    const QString op = request.value(QStringLiteral("op")).toString();
    QString error;
    if (op == QLatin1String("loadAll")) {
        const std::optional<QJsonArray> profiles = m_store.readAll(&error);
        if (!profiles)
            return errorReply(1, error);
        QJsonArray entries;
        // Each stored profile goes out wrapped with its identifier and its tunnel's current status
        // as a VPNStatus int. A profile with no tunnel record reads as Disconnected.
        for (const QJsonValue& value : *profiles) {
            const QString identifier = value.toObject().value(kIdentifier).toString();
            entries.append(QJsonObject{{kIdentifier, identifier},
                                       {kStatus, int(statusOf(identifier))},
                                       {QStringLiteral("profile"), value}});
        }
        return QJsonObject{{QStringLiteral("profiles"), entries}};
    }
    const QString identifier = request.value(kIdentifier).toString();
    if (op == QLatin1String("save")) {
        const QJsonObject profile = request.value(QStringLiteral("profile")).toObject();
        QString why;
        // The profile is parsed only to validate it. The store receives the request's JSON exactly
        // as sent, so unknown keys are kept.
        if (!TunnelProviderManager::fromJson(profile, &why))
            return errorReply(4, QStringLiteral("The VPN configuration is invalid: %1").arg(why));
        // Refused and Failed map to codes 5 and 1; any other result counts as success, and Created
        // is logged apart from an update.
        const auto result = m_store.save(profile, request.value(QStringLiteral("consent")).toBool(), &error);
        if (result == ProfileStore::SaveResult::Refused)
            return errorReply(5, error);
        if (result == ProfileStore::SaveResult::Failed)
            return errorReply(1, error);
        const QString saved = profile.value(kIdentifier).toString();
        log(QStringLiteral("%1 profile %2")
                .arg(result == ProfileStore::SaveResult::Created ? "created" : "saved", saved));
        return QJsonObject{{kIdentifier, saved}, {kStatus, int(statusOf(saved))}};
    }
    if (op == QLatin1String("load")) {
        // Any failure of find is reported as code 3 with find's own message.
        const std::optional<QJsonObject> profile = m_store.find(identifier, &error);
        if (!profile)
            return errorReply(3, error);
        return QJsonObject{{kIdentifier, identifier},
                           {kStatus, int(statusOf(identifier))},
                           {QStringLiteral("profile"), *profile}};
    }
    if (op == QLatin1String("remove")) {
        // Stopped as a stop request does, so neither an exit nor on-demand brings the tunnel back.
        handleStop(identifier);
        if (!m_store.remove(identifier, &error))
            return errorReply(1, error);
        log(QStringLiteral("removed a profile"));
        // The status returned is whatever handleStop left: Disconnecting for a tunnel that was
        // running, the old status otherwise, and Disconnected if the profile never had a record.
        return QJsonObject{{kIdentifier, identifier}, {kStatus, int(statusOf(identifier))}};
    }
    if (op == QLatin1String("start"))
        return handleStart(identifier);
    if (op == QLatin1String("stop")) {
        handleStop(identifier);
        // Stop never fails. An unknown identifier, or a tunnel already stopping, changes nothing.
        return {};
    }
    return errorReply(6, QStringLiteral("Unknown request"));
}

// Refused while the service is shutting down, for a profile find cannot return or that is
// disabled, or when launch fails. A tunnel already running or starting just succeeds. A pending
// on-demand restart is cancelled, because this start takes its place.
QJsonObject VPNService::handleStart(const QString& identifier) {
    if (m_shuttingDown)
        return errorReply(8, QStringLiteral("The VPN service is stopping"));
    QString error;
    const std::optional<QJsonObject> profile = m_store.find(identifier, &error);
    if (!profile)
        return errorReply(3, error);
    if (!profile->value(QStringLiteral("enabled")).toBool())
        return errorReply(7, QStringLiteral("The VPN configuration is disabled"));
    // operator[] creates the record on a profile's first start.
    Tunnel& tunnel = m_tunnels[identifier];
    if (tunnel.process) {
        // Already up or on its way; a start during a stop runs once the old process has ended.
        if (tunnel.stopRequested)
            tunnel.startAfterExit = true;
        return {};
    }
    if (tunnel.restartTimer) {
        delete tunnel.restartTimer;
        tunnel.restartTimer = nullptr;
    }
    const QString failure = launch(identifier, *profile);
    if (!failure.isEmpty())
        return errorReply(8, failure);
    return {};
}

// Cancels any queued start-after-exit and any on-demand restart first, so a later exit brings
// nothing back. A running tunnel gets SIGTERM and goes Disconnecting, then SIGKILL if it is still
// alive after kStopGraceMs. A second stop while one is under way changes nothing more.
void VPNService::handleStop(const QString& identifier) {
    auto it = m_tunnels.find(identifier);
    if (it == m_tunnels.end())
        return;
    Tunnel& tunnel = *it;
    tunnel.startAfterExit = false;
    if (tunnel.restartTimer) {
        delete tunnel.restartTimer;
        tunnel.restartTimer = nullptr;
    }
    if (!tunnel.process || tunnel.stopRequested)
        return;
    tunnel.stopRequested = true;
    setStatus(identifier, VPNStatus::Disconnecting);
    // The kill timer's context is the process itself, and the lambda checks a QPointer. A process
    // that exits and is deleted within the grace period is therefore never touched again.
    QPointer<QProcess> process = tunnel.process;
    process->terminate();
    QTimer::singleShot(kStopGraceMs, process, [process] {
        if (process)
            process->kill();
    });
}

// Only tunnel-provider profiles whose bundle identifier is in the fixed table can launch. The
// provider configuration is passed as one compact JSON argument, along with this service's pid.
// Stdout carries status lines, stderr is forwarded, and stdin is empty. Returns an empty string on
// success, otherwise a message for the client.
QString VPNService::launch(const QString& identifier, const QJsonObject& profile) {
    const QJsonObject protocol = profile.value(QStringLiteral("protocolConfiguration")).toObject();
    if (protocol.value(QStringLiteral("type")).toString() != QLatin1String(TunnelProviderProtocol::kType))
        return QStringLiteral("The VPN configuration has no tunnel provider");
    const QString bundle = protocol.value(QStringLiteral("providerBundleIdentifier")).toString();
    const QString program = extensionExecutable(bundle);
    if (program.isEmpty())
        return QStringLiteral("No tunnel extension is installed for %1").arg(bundle);
    const QByteArray configuration =
        QJsonDocument(protocol.value(QStringLiteral("providerConfiguration")).toObject())
            .toJson(QJsonDocument::Compact);

    // Parented to the service, so the process object is deleted with the service if
    // onTunnelFinished never gets to it.
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments({QStringLiteral("--provider-configuration"), QString::fromUtf8(configuration),
                           QStringLiteral("--parent-pid"), QString::number(::getpid())});
    // The extension keeps its own log; what it prints to stderr lands in ours.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    // SIGTERM is the extension's stop request: it starts with the default actions, never with what this
    // service ignores.
    process->setChildProcessModifier(SignalDefaults::resetAllForExec);
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, identifier] { onTunnelOutput(identifier); });
    // The process is passed along so that onTunnelFinished can ignore an exit from a process that
    // is no longer the profile's current one.
    connect(process, &QProcess::finished, this,
            [this, identifier, process] { onTunnelFinished(identifier, process); });
    process->start();
    // Blocks for up to 5 seconds. On failure the handlers are cut and the tunnel record is left
    // unchanged, so a failed start never touches the profile's state.
    if (!process->waitForStarted(5000)) {
        log(QStringLiteral("could not start %1: %2").arg(program, process->errorString()));
        process->disconnect(this);
        process->deleteLater();
        return QStringLiteral("The tunnel extension could not be started");
    }
    // The record is filled only after a successful start. stopRequested and reportedUp are reset
    // for the new process. appGroup is empty when the configuration has no appGroup entry, and an
    // empty appGroup turns off the stop-time write later.
    Tunnel& tunnel = m_tunnels[identifier];
    tunnel.process = process;
    tunnel.stopRequested = false;
    tunnel.reportedUp = false;
    tunnel.appGroup = protocol.value(QStringLiteral("providerConfiguration"))
                          .toObject()
                          .value(QStringLiteral("appGroup"))
                          .toString();
    log(QStringLiteral("tunnel %1 started (pid %2)").arg(identifier).arg(process->processId()));
    // Stays Connecting until the extension prints "connected" on stdout.
    setStatus(identifier, VPNStatus::Connecting);
    updateIdleTimer();
    return {};
}

// Reads whole lines only; a partial line waits in the process buffer. After a stop request, lines
// are read and thrown away, so a late "connected" cannot overwrite Disconnecting. Unknown lines
// are ignored.
void VPNService::onTunnelOutput(const QString& identifier) {
    Tunnel& tunnel = m_tunnels[identifier];
    if (!tunnel.process)
        return;
    while (tunnel.process->canReadLine()) {
        const QByteArray line = tunnel.process->readLine().trimmed();
        if (tunnel.stopRequested)
            continue;
        if (line == "connected")
            setStatus(identifier, VPNStatus::Connected);
        else if (line == "reasserting")
            setStatus(identifier, VPNStatus::Reasserting);
    }
}

// Runs for every exit. The process is always scheduled for deletion, but state changes only when
// it is still the tunnel's current process.
void VPNService::onTunnelFinished(const QString& identifier, QProcess* process) {
    Tunnel& tunnel = m_tunnels[identifier];
    process->deleteLater();
    if (tunnel.process != process)
        return;
    tunnel.process = nullptr;
    // Cleared on every exit, so the next process starts with no pending stop.
    const bool requested = std::exchange(tunnel.stopRequested, false);
    // Exit code 0 is the extension's clean stop: it was told to stop (SIGTERM or SIGHUP from someone
    // else) and did. Killed, crashed or refused to start is a drop.
    const bool stoppedItself =
        !requested && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    // A crash exit logs code -1, since exitCode carries nothing useful after a crash.
    log(QStringLiteral("tunnel %1 ended (%2, code %3)")
            .arg(identifier, requested       ? QStringLiteral("stop requested")
                             : stoppedItself ? QStringLiteral("stopped by itself")
                                             : QStringLiteral("unexpected"))
            .arg(process->exitStatus() == QProcess::CrashExit ? -1 : process->exitCode()));
    markStoppedIfItCouldNot(tunnel, process);
    // Disconnected is announced before any relaunch, so clients see the drop first and then
    // Connecting from launch.
    setStatus(identifier, VPNStatus::Disconnected);
    // During shutdown nothing restarts; the last process to exit triggers the quit.
    if (m_shuttingDown) {
        quitIfShutDownAndIdle();
        return;
    }
    // A start that arrived during a stop wins, and it reads the profile again in case it changed.
    // On-demand applies only to an exit nobody asked for. For example: a crash with no queued
    // start goes to restartOnDemand, a requested stop with a queued start relaunches, and a
    // requested stop alone does nothing more.
    if (std::exchange(tunnel.startAfterExit, false)) {
        QString error;
        const std::optional<QJsonObject> profile = m_store.find(identifier, &error);
        const QString failure = profile ? launch(identifier, *profile) : error;
        if (!failure.isEmpty())
            log(QStringLiteral("restart of %1 failed: %2").arg(identifier, failure));
    } else if (!requested && !stoppedItself) {
        restartOnDemand(identifier);
    }
    updateIdleTimer();
}

// Schedules one relaunch after kOnDemandRestartDelayMs when the stored profile asks for it. Any
// existing timer is replaced, so drops in quick succession leave a single pending restart, and
// that pending timer keeps the service from idling out.
void VPNService::restartOnDemand(const QString& identifier) {
    QString error;
    const std::optional<QJsonObject> profile = m_store.find(identifier, &error);
    if (!profile || !wantsOnDemandStart(*profile))
        return;
    Tunnel& tunnel = m_tunnels[identifier];
    delete tunnel.restartTimer;
    tunnel.restartTimer = new QTimer(this);
    tunnel.restartTimer->setSingleShot(true);
    connect(tunnel.restartTimer, &QTimer::timeout, this, [this, identifier] {
        Tunnel& tunnel = m_tunnels[identifier];
        tunnel.restartTimer->deleteLater();
        tunnel.restartTimer = nullptr;
        // Read again: the app may have turned on-demand off since the drop.
        QString error;
        const std::optional<QJsonObject> profile = m_store.find(identifier, &error);
        // Skipped when a process is already running for the profile.
        if (profile && wantsOnDemandStart(*profile) && !tunnel.process) {
            log(QStringLiteral("on-demand restart of %1").arg(identifier));
            const QString failure = launch(identifier, *profile);
            if (!failure.isEmpty())
                log(QStringLiteral("on-demand restart of %1 failed: %2").arg(identifier, failure));
        }
        updateIdleTimer();
    });
    tunnel.restartTimer->start(kOnDemandRestartDelayMs);
    updateIdleTimer();
}

// A profile without a tunnel record reads as Disconnected.
VPNStatus VPNService::statusOf(const QString& identifier) const {
    const auto it = m_tunnels.constFind(identifier);
    return it == m_tunnels.constEnd() ? VPNStatus::Disconnected : it->status;
}

// A repeated status is dropped, so clients get one event per real change. Connected or Reasserting
// marks the tunnel as having come up, which markStoppedIfItCouldNot relies on; launch resets that
// mark.
void VPNService::setStatus(const QString& identifier, VPNStatus status) {
    Tunnel& tunnel = m_tunnels[identifier];
    if (tunnel.status == status)
        return;
    tunnel.status = status;
    if (status == VPNStatus::Connected || status == VPNStatus::Reasserting)
        tunnel.reportedUp = true;
    log(QStringLiteral("tunnel %1 %2").arg(identifier, QLatin1String(statusName(status))));
    broadcast(
        QJsonObject{{QStringLiteral("event"), kStatus}, {kIdentifier, identifier}, {kStatus, int(status)}});
}

// Events go to every accepted client, framed like replies but with an "event" key instead of an
// id.
void VPNService::broadcast(const QJsonObject& event) {
    const QByteArray bytes = ServiceLink::frame(event);
    for (QLocalSocket* client : std::as_const(m_clients))
        client->write(bytes);
}

// The service is busy while any client is connected, any tunnel process is alive, or any on-demand
// restart is pending, and then the timer is stopped. A countdown already running is left alone
// rather than restarted, so idle time counts from when the service first became idle.
void VPNService::updateIdleTimer() {
    bool busy = !m_clients.isEmpty();
    for (const Tunnel& tunnel : std::as_const(m_tunnels))
        busy = busy || tunnel.process || tunnel.restartTimer;
    if (busy)
        m_idleTimer->stop();
    else if (!m_idleTimer->isActive())
        m_idleTimer->start();
}

} // namespace platform::vpn
