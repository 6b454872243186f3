#pragma once

#include "models/ServerModel.h"
#include "platform/vpn/TunnelProviderManager.h"
#include "platform/vpn/VPNStatus.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QVariantMap>
#include <memory>
#include <optional>

// The app's one controller of its VPN profile: loads or creates the profile at start-up, writes the
// tunnel configuration and starts the tunnel, stops it, publishes the VPN status and the last failure,
// and stops a reconnect loop by turning connect-on-demand off after three quick unexpected drops.
// Lives on the GUI thread; every signal is emitted there.
class VPNManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(platform::vpn::VPNStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString lastErrorMessage READ lastErrorMessageText NOTIFY lastErrorMessageChanged)
    Q_PROPERTY(bool hasLastErrorMessage READ hasLastErrorMessage NOTIFY lastErrorMessageChanged)

public:
    using VPNStatus = platform::vpn::VPNStatus;

    // The process-wide instance, created on first use; creating it starts the start-up load.
    static VPNManager& shared();

    // Tests construct their own instances (each runs the start-up load once, like shared()).
    explicit VPNManager(QObject* parent = nullptr);
    ~VPNManager() override;

    // Last known status of the profile's connection.
    VPNStatus status() const { return m_status; }
    // Text of the last failure, if any.
    const std::optional<QString>& lastErrorMessage() const { return m_lastErrorMessage; }
    QString lastErrorMessageText() const { return m_lastErrorMessage.value_or(QString()); }
    bool hasLastErrorMessage() const { return m_lastErrorMessage.has_value(); }

    // Writes config.json for `server` (a concrete endpoint, never the Auto entry), puts the provider
    // configuration and one on-demand connect rule into the profile, saves it and starts the tunnel.
    // Never throws: the outcome shows in status() and lastErrorMessage() ("Connect failed: ...").
    // Callers that may outlive this object hold it in a QPointer across the co_await.
    QCoro::Task<> connect(ServerModel server);
    // Turns on-demand off, saves, and only once the save has completed asks for the stop.
    void disconnect();

    // The dictionary written to config.json for `server`.
    static QJsonObject buildTunnelConfig(const ServerModel& server);
    // Queues config.json for the shared container on the writer thread and records
    // "selectedServerName"; the future says whether the file was written. Throws platform::PlatformError
    // (domain "VPNManager", code 3, "Cannot access shared container") at once when there is no container.
    static QFuture<bool> writeConfig(const ServerModel& server);
    // {"appGroup": the app group, "configFilename": "config.json"}.
    static QVariantMap providerConfiguration();

    // Read-only views for tests and diagnostics.
    std::shared_ptr<platform::vpn::TunnelProviderManager> manager() const { return m_manager; }
    qint64 consecutiveFailures() const { return m_consecutiveFailures; }
    bool userInitiatedDisconnect() const { return m_userInitiatedDisconnect; }

signals:
    // Emitted on every assignment of the status, also when the value repeats (the home screen restarts
    // its timers on each connected status).
    void statusChanged(platform::vpn::VPNStatus status);
    // Emitted on every assignment of the message, none included.
    void lastErrorMessageChanged();
    // The start-up load has finished (successfully or with "Failed to initialize VPN: ...").
    void startupFinished();

private:
    using ManagerPtr = std::shared_ptr<platform::vpn::TunnelProviderManager>;
    // The app's profile and any further profiles of this app the store holds, each of which could run a
    // tunnel of its own; the first in store order is the profile.
    struct ProfileLookup {
        ManagerPtr manager;
        QList<ManagerPtr> duplicates;
    };
    struct ProfileLoad;

    QCoro::Task<> startUp();
    QCoro::Task<QList<std::shared_ptr<platform::vpn::TunnelProviderManager>>> loadAllManagers();
    QCoro::Task<> saveToPreferences(std::shared_ptr<platform::vpn::TunnelProviderManager> manager);
    QCoro::Task<> loadFromPreferences(std::shared_ptr<platform::vpn::TunnelProviderManager> manager);
    QCoro::Task<> startVPNTunnel(std::shared_ptr<platform::vpn::TunnelProviderManager> manager);
    QCoro::Task<> removeFromPreferences(std::shared_ptr<platform::vpn::TunnelProviderManager> manager);
    QCoro::Task<ProfileLookup> loadOrCreateManager();
    // loadOrCreateManager(), or the outcome of the one already under way: two callers never make two
    // profiles.
    QCoro::Task<ProfileLookup> loadOrCreateManagerOnce();
    // Removes the extra profiles, waiting until each one's tunnel has stopped.
    QCoro::Task<> removeDuplicates(QList<std::shared_ptr<platform::vpn::TunnelProviderManager>> duplicates);
    void observeStatus();
    void handleStatusChange();
    void turnOnDemandOffIfOn();

    void setStatus(VPNStatus status);
    void setLastErrorMessage(std::optional<QString> message);

    std::shared_ptr<platform::vpn::TunnelProviderManager> m_manager;
    std::shared_ptr<ProfileLoad> m_profileLoad; // the load-or-create under way, if any
    QMetaObject::Connection m_statusObserver;
    bool m_userInitiatedDisconnect = false;
    qint64 m_consecutiveFailures = 0;
    std::optional<QDateTime> m_lastDisconnectTime;
    VPNStatus m_status = VPNStatus::Disconnected;
    std::optional<QString> m_lastErrorMessage;
};
