#pragma once

#include "platform/ProcessLock.h"
#include "platform/vpn/ProfileStore.h"
#include "platform/vpn/VPNStatus.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class QLocalSocket;
class QProcess;
class QTimer;

namespace platform {
class LocalSocketServer;
class RootWatch;
}

namespace platform::vpn {

// The per-user VPN service (run by braskvpn-vpnd). It owns the profile store, launches the tunnel
// extension a profile names, tracks its status and pushes every change to all clients. A tunnel that
// drops (killed, crashed, refused to start) without a stop request is started again while its profile's
// on-demand is enabled; one that stops cleanly on a signal from elsewhere is not, and nothing else
// starts a tunnel by itself. The service exits once it has had no client and no tunnel for a while, and
// once the data root it serves is moved or deleted (its tunnels stopped first).
class VPNService : public QObject {
    Q_OBJECT
public:
    // Seconds between an unexpected drop and the on-demand restart.
    static constexpr int kOnDemandRestartDelayMs = 1000;
    static constexpr int kIdleExitMs = 15000;
    static constexpr int kStopGraceMs = 5000;

    explicit VPNService(QObject* parent = nullptr);
    ~VPNService() override;

    // Takes the per-user lock and listens. False when another service already runs for this root, when
    // the root it was started for is gone already (or the socket cannot be made); the caller then exits.
    bool start(QString* error);

    // Stops every tunnel (each ends as a requested stop would, so it leaves its stop behind) and quits the
    // application once none is left. Called on SIGTERM / SIGINT / SIGHUP.
    void shutDown();

    // The extension executable for a provider bundle identifier; empty when none is installed.
    static QString extensionExecutable(const QString& providerBundleIdentifier);

private:
    struct Tunnel {
        VPNStatus status = VPNStatus::Disconnected;
        QPointer<QProcess> process;
        bool stopRequested = false;
        bool startAfterExit = false;
        QTimer* restartTimer = nullptr;
        bool reportedUp = false; // the running tunnel has said it is up
        QString appGroup;        // of the running tunnel's provider configuration
    };

    void onRootLost();
    void onNewConnection();
    void onClientData(QLocalSocket* client);
    QJsonObject handle(const QJsonObject& request);
    QJsonObject handleStart(const QString& identifier);
    void handleStop(const QString& identifier);
    // Empty text on success, else the reason.
    QString launch(const QString& identifier, const QJsonObject& profile);
    void onTunnelOutput(const QString& identifier);
    void onTunnelFinished(const QString& identifier, QProcess* process);
    void restartOnDemand(const QString& identifier);
    void setStatus(const QString& identifier, VPNStatus status);
    VPNStatus statusOf(const QString& identifier) const;
    void broadcast(const QJsonObject& event);
    void updateIdleTimer();
    // A tunnel that was up and ended without its own clean stop (killed, crashed) cannot say it stopped;
    // the service says it in its place.
    void markStoppedIfItCouldNot(const Tunnel& tunnel, QProcess* process);
    void quitIfShutDownAndIdle();
    void log(const QString& line) const;

    ProfileStore m_store;
    std::unique_ptr<ProcessLock> m_lock;
    QString m_pidPath;
    RootWatch* m_rootWatch = nullptr;
    LocalSocketServer* m_server = nullptr;
    QList<QLocalSocket*> m_clients;
    QHash<QLocalSocket*, QByteArray> m_buffers;
    QHash<QString, Tunnel> m_tunnels;
    QTimer* m_idleTimer = nullptr;
    bool m_shuttingDown = false;
};

} // namespace platform::vpn
