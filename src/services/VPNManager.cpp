#include "services/VPNManager.h"

#include "platform/AppGroupContainer.h"

VPNManager& VPNManager::shared()
{
    static VPNManager* instance = new VPNManager;
    return *instance;
}

VPNManager::VPNManager(QObject* parent) : QObject(parent) {}
VPNManager::~VPNManager() = default;

QCoro::Task<> VPNManager::connect(ServerModel) { co_return; }
void VPNManager::disconnect() {}

QJsonObject VPNManager::buildTunnelConfig(const ServerModel&) { return {}; }
void VPNManager::writeConfig(const ServerModel&) {}
QVariantMap VPNManager::providerConfiguration()
{
    return {{QStringLiteral("appGroup"), platform::kAppGroup}, {QStringLiteral("configFilename"), QStringLiteral("config.json")}};
}

void VPNManager::setStatus(VPNStatus status)
{
    m_status = status;
    emit statusChanged(status);
}

void VPNManager::setLastErrorMessage(std::optional<QString> message)
{
    m_lastErrorMessage = std::move(message);
    emit lastErrorMessageChanged();
}
