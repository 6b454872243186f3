#include "platform/BundleInfo.h"

namespace platform::BundleInfo {
QString shortVersion() { return QStringLiteral(BRASKVPN_SHORT_VERSION); }
QString buildNumber() { return QStringLiteral(BRASKVPN_BUILD_NUMBER); }
} // namespace platform::BundleInfo
