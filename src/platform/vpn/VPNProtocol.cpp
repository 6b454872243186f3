/*
 * Converts protocol configurations and on-demand rules between their C++ form and the JSON kept in
 * the profile store. A protocol object whose type is not the tunnel-provider kind is wrapped
 * whole. Rule actions travel by name through one table, actionName, which is used in both
 * directions.
 */
#include "platform/vpn/VPNProtocol.h"

#include <QJsonArray>

namespace platform::vpn {

namespace {
// One name per action. The trailing return covers only a value outside the enum, which is then
// written as "connect".
const char* actionName(OnDemandRule::Action action) {
    switch (action) {
    case OnDemandRule::Action::Connect:
        return "connect";
    case OnDemandRule::Action::Disconnect:
        return "disconnect";
    case OnDemandRule::Action::EvaluateConnection:
        return "evaluateConnection";
    case OnDemandRule::Action::Ignore:
        return "ignore";
    }
    return "connect";
}
} // namespace

std::shared_ptr<VPNProtocol> VPNProtocol::fromJson(const QJsonObject& object) {
    // Anything else, including an object with no type field, is kept verbatim as OtherVPNProtocol.
    if (object.value(QStringLiteral("type")).toString() != QLatin1String(TunnelProviderProtocol::kType))
        return std::make_shared<OtherVPNProtocol>(object);
    auto protocol = std::make_shared<TunnelProviderProtocol>();
    protocol->serverAddress = object.value(QStringLiteral("serverAddress")).toString();
    protocol->providerBundleIdentifier = object.value(QStringLiteral("providerBundleIdentifier")).toString();
    // A configuration that is not an object becomes an empty map.
    protocol->providerConfiguration =
        object.value(QStringLiteral("providerConfiguration")).toObject().toVariantMap();
    return protocol;
}

QJsonObject TunnelProviderProtocol::toJson() const {
    return QJsonObject{
        {QStringLiteral("type"), QLatin1String(kType)},
        {QStringLiteral("serverAddress"), serverAddress},
        {QStringLiteral("providerBundleIdentifier"), providerBundleIdentifier},
        {QStringLiteral("providerConfiguration"), QJsonObject::fromVariantMap(providerConfiguration)},
    };
}

QJsonObject OnDemandRule::toJson() const {
    return QJsonObject{{QStringLiteral("action"), QLatin1String(actionName(action))},
                       {QStringLiteral("interfaceTypeMatch"), static_cast<int>(interfaceTypeMatch)}};
}

bool OnDemandRule::fromJson(const QJsonObject& object, OnDemandRule* rule) {
    const QString action = object.value(QStringLiteral("action")).toString();
    const QJsonValue match = object.value(QStringLiteral("interfaceTypeMatch"));
    // The match must be a JSON number from 0 to 3 (Any through Cellular). toInt(-1) also returns
    // -1 for a fraction such as 2.5, so a fraction fails here too.
    if (!match.isDouble() || match.toInt(-1) < 0 || match.toInt(-1) > 3)
        return false;
    // An action text that matches none of the four names fails. The rule is written only on
    // success.
    for (auto candidate : {Action::Connect, Action::Disconnect, Action::EvaluateConnection, Action::Ignore}) {
        if (action == QLatin1String(actionName(candidate))) {
            rule->action = candidate;
            rule->interfaceTypeMatch = static_cast<InterfaceTypeMatch>(match.toInt());
            return true;
        }
    }
    return false;
}

} // namespace platform::vpn
