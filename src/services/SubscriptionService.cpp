#include "services/SubscriptionService.h"

#include <QNetworkAccessManager>

SubscriptionService& SubscriptionService::shared()
{
    static auto* instance = new SubscriptionService(platform::Deployment::load());
    return *instance;
}

SubscriptionService::SubscriptionService(platform::Deployment deployment) : m_deployment(std::move(deployment)) {}

SubscriptionService::~SubscriptionService() = default;

QCoro::Task<QList<ServerModel>> SubscriptionService::fetchServers() { co_return {}; }

QCoro::Task<QString> SubscriptionService::bestRelayAddress(ServerModel server) { co_return server.relayAddress(); }

QCoro::Task<std::optional<ServerModel>> SubscriptionService::bestServer(QList<ServerModel> servers)
{
    if (servers.isEmpty())
        co_return std::nullopt;
    co_return servers.first();
}

void SubscriptionService::writeServersFile(const QList<ServerModel>&) {}

QString SubscriptionService::regionKey(const ServerModel&) { return {}; }

QCoro::Task<double> SubscriptionService::relayLoad(QString) { co_return kFailedLoad; }
