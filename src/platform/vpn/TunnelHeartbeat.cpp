/*
 * Records the tunnel's state in the app group's shared defaults; when that group's defaults cannot
 * be opened, both calls write nothing and report nothing.
 */
#include "platform/vpn/TunnelHeartbeat.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

namespace platform::vpn::TunnelHeartbeat {

void beat(const QString& appGroup) {
    if (auto defaults = UserDefaults::suite(appGroup))
        defaults->setDouble(kActiveKey, Clock::current().nowSeconds());
}

void markStopped(const QString& appGroup) {
    if (auto defaults = UserDefaults::suite(appGroup))
        defaults->setValues({{kActiveKey, 0.0}, {kStoppedKey, Clock::current().nowSeconds()}});
}

} // namespace platform::vpn::TunnelHeartbeat
