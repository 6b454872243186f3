/*
 * Sends start and stop requests for one profile's tunnel to the VPN service through VPNSystem,
 * keyed by the profile identifier. Neither call changes m_status.
 */
#include "platform/vpn/VPNConnection.h"

#include "platform/vpn/VPNSystem.h"

#include <QJsonObject>

namespace platform::vpn {

VPNConnection::VPNConnection(QString identifier, QObject* parent)
    : QObject(parent), m_identifier(std::move(identifier)) {}

void VPNConnection::startVPNTunnel(Completion completion) {
    VPNSystem::instance().request(
        QJsonObject{{QStringLiteral("op"), QStringLiteral("start")},
                    {QStringLiteral("identifier"), m_identifier}},
        [completion = std::move(completion)](QJsonObject, std::optional<PlatformError> error) {
            completion(error);
        });
}

// The empty handler drops the reply, so a refusal or an unreachable service goes unreported.
// Progress shows only as status changes.
void VPNConnection::stopVPNTunnel() {
    VPNSystem::instance().request(QJsonObject{{QStringLiteral("op"), QStringLiteral("stop")},
                                              {QStringLiteral("identifier"), m_identifier}},
                                  [](QJsonObject, std::optional<PlatformError>) {});
}

} // namespace platform::vpn
