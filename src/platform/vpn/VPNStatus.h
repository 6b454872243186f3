#pragma once

#include <QObject>

namespace platform::vpn {
Q_NAMESPACE

// Status of one VPN profile's connection, with the values the phone platform gives them.
enum class VPNStatus : int {
    Invalid = 0, // the profile is not (yet) saved or was removed
    Disconnected = 1,
    Connecting = 2,
    Connected = 3,
    Reasserting = 4, // up, re-establishing after a change (e.g. a server switch)
    Disconnecting = 5,
};
Q_ENUM_NS(VPNStatus)

// Lower-case name ("connected"), for logs and the service's wire format.
const char* statusName(VPNStatus status);
// Accepts the integer values 0..5 only.
bool statusFromInt(int value, VPNStatus* status);

} // namespace platform::vpn
