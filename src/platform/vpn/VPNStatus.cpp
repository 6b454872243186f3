/*
 * Maps VPN statuses to lower-case names and turns wire integers back into statuses, rejecting
 * anything outside the enum's range.
 */
#include "platform/vpn/VPNStatus.h"

namespace platform::vpn {

const char* statusName(VPNStatus status) {
    switch (status) {
    case VPNStatus::Invalid:
        return "invalid";
    case VPNStatus::Disconnected:
        return "disconnected";
    case VPNStatus::Connecting:
        return "connecting";
    case VPNStatus::Connected:
        return "connected";
    case VPNStatus::Reasserting:
        return "reasserting";
    case VPNStatus::Disconnecting:
        return "disconnecting";
    }
    // Reached only for a value outside the enumerators, such as one cast from an unchecked
    // integer.
    return "invalid";
}

bool statusFromInt(int value, VPNStatus* status) {
    // Bounds match Invalid (0) and Disconnected (5); on rejection *status is left unchanged, so
    // callers keep their own value.
    if (value < 0 || value > 5)
        return false;
    *status = static_cast<VPNStatus>(value);
    return true;
}

} // namespace platform::vpn
