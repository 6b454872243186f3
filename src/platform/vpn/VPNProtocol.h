#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace platform::vpn {

// A profile's protocol configuration. Only the tunnel-provider kind is ours; any other kind found in the
// profile store is kept as it was read (OtherVPNProtocol) so saving never rewrites a foreign setting.
class VPNProtocol {
public:
    virtual ~VPNProtocol() = default;
    QString serverAddress;

    virtual QJsonObject toJson() const = 0;
    // Reads any kind; never fails (unknown kinds become OtherVPNProtocol).
    static std::shared_ptr<VPNProtocol> fromJson(const QJsonObject& object);
};

// Hands the tunnel to a packet-tunnel extension, named by its bundle identifier, with a configuration
// dictionary the extension reads at start.
class TunnelProviderProtocol : public VPNProtocol {
public:
    QString providerBundleIdentifier;
    QVariantMap providerConfiguration;

    QJsonObject toJson() const override;
    static constexpr const char* kType = "tunnelProvider";
};

class OtherVPNProtocol : public VPNProtocol {
public:
    explicit OtherVPNProtocol(QJsonObject raw) : m_raw(std::move(raw)) {}
    QJsonObject toJson() const override { return m_raw; }

private:
    QJsonObject m_raw;
};

// Interface kinds an on-demand rule can match.
enum class InterfaceTypeMatch : int { Any = 0, Ethernet = 1, WiFi = 2, Cellular = 3 };

// One on-demand rule. The app uses only "connect" rules; other actions read from the store round-trip.
struct OnDemandRule {
    enum class Action { Connect, Disconnect, EvaluateConnection, Ignore };
    Action action = Action::Connect;
    InterfaceTypeMatch interfaceTypeMatch = InterfaceTypeMatch::Any;

    static OnDemandRule connect(InterfaceTypeMatch match = InterfaceTypeMatch::Any) {
        return {Action::Connect, match};
    }
    QJsonObject toJson() const;
    static bool fromJson(const QJsonObject& object, OnDemandRule* rule);
    friend bool operator==(const OnDemandRule&, const OnDemandRule&) = default;
};

} // namespace platform::vpn
