/*
 * Converts a VPN profile to the JSON the VPN service stores and back, and sends the service
 * load-all, save, load and remove requests through VPNSystem::request. fromJson checks each
 * field's shape and keeps the keys it does not know in m_unknown; toJson writes the known fields
 * over those keys, so a read-then-save round trip keeps a foreign writer's keys. Each instance
 * request captures a shared_ptr to the manager, which keeps it alive until its reply arrives.
 * loadFromPreferences then copies the stored profile into this object with assignFrom.
 */
#include "platform/vpn/TunnelProviderManager.h"

#include "platform/vpn/VPNConnection.h"
#include "platform/vpn/VPNSystem.h"

#include <QJsonArray>
#include <QUuid>

namespace platform::vpn {

namespace {
// The keys this side reads and writes. fromJson strips exactly these six from the leftover object,
// so a key added here must also join that list, or it would also travel in m_unknown.
const QString kIdentifier = QStringLiteral("identifier");
const QString kProtocol = QStringLiteral("protocolConfiguration");
const QString kDescription = QStringLiteral("localizedDescription");
const QString kEnabled = QStringLiteral("enabled");
const QString kRules = QStringLiteral("onDemandRules");
const QString kOnDemand = QStringLiteral("onDemandEnabled");

// Unset, or any text other than "deny", counts as yes. The answer is sent with every save request,
// first save or not.
bool consentGiven() {
    // Stands in for the user's answer to the permission prompt of a first save.
    return qEnvironmentVariable("BRASKVPN_VPN_PERMISSION") != QLatin1String("deny");
}
} // namespace

// The identifier is fixed at creation and changes afterwards only through assignFrom. The store
// keys profiles on this braceless UUID text.
std::shared_ptr<TunnelProviderManager> TunnelProviderManager::create() {
    std::shared_ptr<TunnelProviderManager> manager(new TunnelProviderManager);
    manager->m_identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return manager;
}

// Resolved through VPNSystem on every call rather than cached, so the reference follows the
// current m_identifier, which assignFrom can replace.
VPNConnection& TunnelProviderManager::connection() const {
    return VPNSystem::instance().connection(m_identifier);
}

QJsonObject TunnelProviderManager::toJson() const {
    // Starts from the leftover keys, so each known field written below overrides a same-named
    // leftover. A profile with no protocol drops the key instead of writing null.
    QJsonObject object = m_unknown;
    object.insert(kIdentifier, m_identifier);
    if (m_protocol)
        object.insert(kProtocol, m_protocol->toJson());
    else
        object.remove(kProtocol);
    object.insert(kDescription, m_localizedDescription);
    object.insert(kEnabled, m_enabled);
    // Rules are always written, as an empty array when there are none; fromJson reads that back as
    // no rules.
    QJsonArray rules;
    for (const OnDemandRule& rule : m_onDemandRules)
        rules.append(rule.toJson());
    object.insert(kRules, rules);
    object.insert(kOnDemand, m_onDemandEnabled);
    return object;
}

// Rejects the whole profile at the first malformed protocol or rule. Description and the two flags
// are read with toString and toBool, so a wrong type there quietly becomes empty or false.
std::shared_ptr<TunnelProviderManager> TunnelProviderManager::fromJson(const QJsonObject& object,
                                                                       QString* error) {
    // Every failure returns a null pointer. The reason is written only when the caller passed
    // somewhere to put it.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::shared_ptr<TunnelProviderManager>();
    };
    const QString identifier = object.value(kIdentifier).toString();
    // An empty identifier cannot key the store, so it fails first. The later messages name the
    // profile by its identifier.
    if (identifier.isEmpty())
        return fail(QStringLiteral("a profile has no identifier"));
    std::shared_ptr<TunnelProviderManager> manager(new TunnelProviderManager);
    manager->m_identifier = identifier;
    const QJsonValue protocol = object.value(kProtocol);
    // A missing or null protocol leaves m_protocol null, which matches what toJson writes when
    // there is none; a string, number or array is malformed. Any object is accepted, since
    // VPNProtocol::fromJson keeps unknown kinds as they are.
    if (protocol.isObject())
        manager->m_protocol = VPNProtocol::fromJson(protocol.toObject());
    else if (!protocol.isUndefined() && !protocol.isNull())
        return fail(QStringLiteral("profile %1 has a malformed protocol").arg(identifier));
    manager->m_localizedDescription = object.value(kDescription).toString();
    manager->m_enabled = object.value(kEnabled).toBool();
    manager->m_onDemandEnabled = object.value(kOnDemand).toBool();
    const QJsonValue rules = object.value(kRules);
    // Missing rules mean none, because toArray of an undefined value is empty. Null, unlike for
    // the protocol, is rejected because it is not an array.
    if (!rules.isUndefined() && !rules.isArray())
        return fail(QStringLiteral("profile %1 has malformed on-demand rules").arg(identifier));
    // One bad rule fails the whole profile rather than being dropped, so reading a profile never
    // silently loses a stored rule.
    for (const QJsonValue& value : rules.toArray()) {
        OnDemandRule rule;
        if (!value.isObject() || !OnDemandRule::fromJson(value.toObject(), &rule))
            return fail(QStringLiteral("profile %1 has a malformed on-demand rule").arg(identifier));
        manager->m_onDemandRules.append(rule);
    }
    // Whatever survives removal of the known keys is written back by toJson. For example,
    // {identifier, enabled, extra} leaves {extra}.
    QJsonObject unknown = object;
    for (const QString& key : {kIdentifier, kProtocol, kDescription, kEnabled, kRules, kOnDemand})
        unknown.remove(key);
    manager->m_unknown = unknown;
    return manager;
}

// Copies every field, including the identifier and the leftover keys. The protocol is a shared_ptr
// copy, so both managers then point at the same VPNProtocol object.
void TunnelProviderManager::assignFrom(const TunnelProviderManager& other) {
    m_identifier = other.m_identifier;
    m_protocol = other.m_protocol;
    m_localizedDescription = other.m_localizedDescription;
    m_enabled = other.m_enabled;
    m_onDemandRules = other.m_onDemandRules;
    m_onDemandEnabled = other.m_onDemandEnabled;
    m_unknown = other.m_unknown;
}

// Each reply entry carries the stored object under "profile". One unreadable entry turns the whole
// result into an error with an empty list, so a caller never gets part of the store.
void TunnelProviderManager::loadAllFromPreferences(LoadAllCompletion completion) {
    VPNSystem::instance().request(
        QJsonObject{{QStringLiteral("op"), QStringLiteral("loadAll")}},
        [completion = std::move(completion)](QJsonObject result, std::optional<PlatformError> error) {
            QList<std::shared_ptr<TunnelProviderManager>> managers;
            if (!error) {
                for (const QJsonValue& value : result.value(QStringLiteral("profiles")).toArray()) {
                    QString why;
                    auto manager =
                        fromJson(value.toObject().value(QStringLiteral("profile")).toObject(), &why);
                    if (!manager) {
                        error = PlatformError(
                            QStringLiteral("VPNSystem"), 1,
                            QStringLiteral("The VPN configuration store is unreadable: %1").arg(why));
                        managers.clear();
                        break;
                    }
                    managers.append(manager);
                }
            }
            completion(managers, error);
        });
}

void TunnelProviderManager::saveToPreferences(Completion completion) {
    // Holding self keeps this manager alive until the reply comes, even if the caller drops its
    // last pointer first.
    auto self = shared_from_this();
    // The whole profile is sent rather than the changed fields, together with the consent answer.
    VPNSystem::instance().request(
        QJsonObject{{QStringLiteral("op"), QStringLiteral("save")},
                    {QStringLiteral("profile"), toJson()},
                    {QStringLiteral("consent"), consentGiven()}},
        [self, completion = std::move(completion)](QJsonObject, std::optional<PlatformError> error) {
            completion(error);
        });
}

void TunnelProviderManager::loadFromPreferences(Completion completion) {
    // Kept alive as in saveToPreferences, because the reply writes into this object.
    auto self = shared_from_this();
    VPNSystem::instance().request(
        QJsonObject{{QStringLiteral("op"), QStringLiteral("load")}, {kIdentifier, m_identifier}},
        [self, completion = std::move(completion)](QJsonObject result, std::optional<PlatformError> error) {
            // On success the stored profile replaces every local field, unsaved edits included. A
            // reply that does not parse leaves the local copy untouched and is turned into an
            // error.
            if (!error) {
                QString why;
                auto stored = fromJson(result.value(QStringLiteral("profile")).toObject(), &why);
                if (stored)
                    self->assignFrom(*stored);
                else
                    error = PlatformError(
                        QStringLiteral("VPNSystem"), 1,
                        QStringLiteral("The VPN configuration store is unreadable: %1").arg(why));
            }
            completion(error);
        });
}

void TunnelProviderManager::removeFromPreferences(Completion completion) {
    // self is captured only to keep the manager alive until the completion runs; the reply body is
    // ignored.
    auto self = shared_from_this();
    VPNSystem::instance().request(
        QJsonObject{{QStringLiteral("op"), QStringLiteral("remove")}, {kIdentifier, m_identifier}},
        [self, completion = std::move(completion)](QJsonObject, std::optional<PlatformError> error) {
            completion(error);
        });
}

} // namespace platform::vpn
