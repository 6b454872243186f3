#pragma once

#include "platform/PlatformError.h"
#include "platform/vpn/VPNStatus.h"

#include <QObject>
#include <functional>
#include <optional>

namespace platform::vpn {

// The live connection of one profile. Its status follows the VPN service; every change is announced by
// VPNSystem::statusDidChange (the process-wide notification), after status() already holds the new value.
class VPNConnection : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<PlatformError>)>;

    const QString& identifier() const { return m_identifier; }
    VPNStatus status() const { return m_status; }

    // Asks the service to start the profile's tunnel. The completion gets the service's refusal (profile
    // not saved or disabled, no extension for its bundle identifier, service unreachable) or none; the
    // tunnel's progress arrives as status changes.
    void startVPNTunnel(Completion completion);
    // Asks the service to stop the tunnel. No result.
    void stopVPNTunnel();

private:
    friend class VPNSystem;
    explicit VPNConnection(QString identifier, QObject* parent);

    QString m_identifier;
    VPNStatus m_status = VPNStatus::Invalid;
};

} // namespace platform::vpn
