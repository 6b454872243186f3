#pragma once

#include "models/ServerModel.h"
#include "platform/Deployment.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// One way to reach a server location: the relay's tunnel endpoint and the URL of its load report.
struct RelayOption {
    QString address;        // "host:port", the form of ServerModel::relayAddress
    QString statusEndpoint; // "http://host:statusPort", no path

    friend bool operator==(const RelayOption&, const RelayOption&) = default;
};

// The relay and server configuration: the built-in server list, the relay alternatives per region, the
// servers.json file the tunnel extension reads, and the choice of the least-loaded relay.
class SubscriptionService {
public:
    // The process-wide instance, built from the deployment file on first use and never released.
    static SubscriptionService& shared();

    // An instance over the given deployment's relay hosts and keys (tests build their own).
    explicit SubscriptionService(platform::Deployment deployment);
    virtual ~SubscriptionService();
    SubscriptionService(const SubscriptionService&) = delete;
    SubscriptionService& operator=(const SubscriptionService&) = delete;

    // The built-in servers, each with a fresh id. Declared as able to fail (std::exception); the
    // built-in list never does.
    QCoro::Task<QList<ServerModel>> fetchServers();

    // The address of the least-loaded relay of the server's region, or the server's own address when
    // the region has fewer than two relays (then nothing is probed). Never fails.
    virtual QCoro::Task<QString> bestRelayAddress(ServerModel server);
    // The least-loaded (server, relay) pair of the list as a copy of that server with the relay's
    // address (same id, ping 0, not Auto, no raw JSON); nullopt for an empty list; the first server
    // unchanged when no server has a region. Never fails.
    virtual QCoro::Task<std::optional<ServerModel>> bestServer(QList<ServerModel> servers);
    // Writes <app group>/servers.json: one entry per relay endpoint of every server. Reports nothing;
    // on any failure the earlier file stays as it was.
    virtual void writeServersFile(const QList<ServerModel>& servers);

    // "NL", "US" or "" from the server's name.
    static QString regionKey(const ServerModel& server);
    // Region key -> relays in servers.json order. Built once by the constructor.
    const QMap<QString, QList<RelayOption>>& relayOptions() const { return m_relayOptions; }

    // Bounds of one relay status probe.
    static constexpr int kProbeTimeoutMs = 2000;
    static constexpr qint64 kMaxStatusBodyBytes = 8 * 1024;
    static constexpr qint64 kMaxStatusHeaderBytes = 16 * 1024; // every header line, the status line included
    // What a failed probe counts as.
    static constexpr double kFailedLoad = 100.0;

protected:
    // The load a relay reports at its status endpoint; kFailedLoad on any failure. Never fails.
    QCoro::Task<double> relayLoad(QString statusEndpoint);

private:
    platform::Deployment m_deployment;
    QMap<QString, QList<RelayOption>> m_relayOptions;
};
