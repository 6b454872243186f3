#include "platform/vpn/VPNSystem.h"

#include "platform/vpn/VPNConnection.h"

#include <QTimer>

namespace platform::vpn {

struct VPNSystem::Impl {
    QHash<QString, VPNConnection*> connections;
};

VPNSystem::VPNSystem() : d(new Impl) {}

VPNSystem& VPNSystem::instance()
{
    static VPNSystem* system = new VPNSystem;
    return *system;
}

VPNConnection& VPNSystem::connection(const QString& identifier)
{
    VPNConnection*& connection = d->connections[identifier];
    if (!connection)
        connection = new VPNConnection(identifier, this);
    return *connection;
}

void VPNSystem::request(QJsonObject, Reply reply)
{
    QTimer::singleShot(0, this, [reply = std::move(reply)] {
        reply({}, PlatformError(QStringLiteral("VPNSystem"), 2, QStringLiteral("The VPN service is not available")));
    });
}

void VPNSystem::resetForTesting()
{
    qDeleteAll(d->connections);
    d->connections.clear();
}

void VPNSystem::injectStatusForTesting(const QString& identifier, VPNStatus status)
{
    connection(identifier).m_status = status;
    emit statusDidChange(identifier);
}

QString findHelperExecutable(const QString& fileName, const char*) { return fileName; }

} // namespace platform::vpn
