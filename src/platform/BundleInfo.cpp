/*
 * Exposes the build's version macros as strings and as a bundle-style information map.
 */
#include "platform/BundleInfo.h"

namespace platform::BundleInfo {
QString shortVersion()
{
    return QStringLiteral(BRASKVPN_SHORT_VERSION);
}
QString buildNumber()
{
    return QStringLiteral(BRASKVPN_BUILD_NUMBER);
}

QVariantMap infoDictionary()
{
    QVariantMap info;
    // A value the build left empty leaves its key out rather than storing an empty string.
    if (!shortVersion().isEmpty())
        info.insert(QStringLiteral("CFBundleShortVersionString"), shortVersion());
    if (!buildNumber().isEmpty())
        info.insert(QStringLiteral("CFBundleVersion"), buildNumber());
    return info;
}
} // namespace platform::BundleInfo
