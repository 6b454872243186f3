#pragma once

#include "platform/PlatformError.h"
#include "platform/vpn/VPNProtocol.h"
#include "platform/vpn/VPNStatus.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform::vpn {

class VPNConnection;

// One VPN profile as the app sees it: a local, editable copy of what the VPN service stores. Edits stay
// local until saveToPreferences(); loadFromPreferences() refreshes the copy from the store. Every
// completion handler runs exactly once, later, on the thread that made the call (the GUI thread).
class TunnelProviderManager : public std::enable_shared_from_this<TunnelProviderManager> {
public:
    using Completion = std::function<void(std::optional<PlatformError>)>;
    using LoadAllCompletion =
        std::function<void(QList<std::shared_ptr<TunnelProviderManager>>, std::optional<PlatformError>)>;

    // Every saved profile, in store order (empty list when there is none), or the store's error.
    static void loadAllFromPreferences(LoadAllCompletion completion);

    // A new, unsaved profile with a fresh identifier: no protocol, not enabled, no on-demand rules.
    static std::shared_ptr<TunnelProviderManager> create();

    // The store's key for this profile (a UUID text).
    const QString& identifier() const { return m_identifier; }

    std::shared_ptr<VPNProtocol> protocolConfiguration() const { return m_protocol; }
    void setProtocolConfiguration(std::shared_ptr<VPNProtocol> protocol) { m_protocol = std::move(protocol); }
    const QString& localizedDescription() const { return m_localizedDescription; }
    void setLocalizedDescription(const QString& text) { m_localizedDescription = text; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const QList<OnDemandRule>& onDemandRules() const { return m_onDemandRules; }
    void setOnDemandRules(QList<OnDemandRule> rules) { m_onDemandRules = std::move(rules); }
    bool isOnDemandEnabled() const { return m_onDemandEnabled; }
    void setOnDemandEnabled(bool enabled) { m_onDemandEnabled = enabled; }

    // Stores this profile (creating it on its first save, which asks the user for permission) and
    // leaves every other profile in the store untouched.
    void saveToPreferences(Completion completion);
    // Replaces the local copy with the stored profile.
    void loadFromPreferences(Completion completion);
    // Removes the profile from the store, stopping its tunnel first (no on-demand restart follows).
    // Removing a profile that is no longer stored succeeds.
    void removeFromPreferences(Completion completion);

    // The profile's connection; one object per identifier, shared by every copy of the profile.
    VPNConnection& connection() const;

    // Wire form (identifier, fields and any stored keys this side does not know).
    QJsonObject toJson() const;
    static std::shared_ptr<TunnelProviderManager> fromJson(const QJsonObject& object,
                                                           QString* error = nullptr);
    void assignFrom(const TunnelProviderManager& other);

private:
    TunnelProviderManager() = default;

    QString m_identifier;
    std::shared_ptr<VPNProtocol> m_protocol;
    QString m_localizedDescription;
    bool m_enabled = false;
    QList<OnDemandRule> m_onDemandRules;
    bool m_onDemandEnabled = false;
    QJsonObject m_unknown; // stored keys of a newer or foreign writer, kept on save
};

} // namespace platform::vpn
