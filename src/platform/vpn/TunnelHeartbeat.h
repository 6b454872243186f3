#pragma once

#include <QString>

// The tunnel's trace in its app group's shared defaults, which the app's credit store reads at start-up
// to tell how long a tunnel ran while the app was away: a heartbeat kept fresh while the tunnel is up,
// and, once it stops, the moment it stopped. Written by the tunnel extension, and by the VPN service for
// a tunnel that could not write it itself (killed or crashed).
namespace platform::vpn::TunnelHeartbeat {

inline const QString kActiveKey = QStringLiteral("tunnelActiveTimestamp");
inline const QString kStoppedKey = QStringLiteral("tunnelStoppedTimestamp");

// The tunnel is up now.
void beat(const QString& appGroup);
// The tunnel has stopped now: the heartbeat drops to 0 and the stop time is kept, in one write.
void markStopped(const QString& appGroup);

} // namespace platform::vpn::TunnelHeartbeat
