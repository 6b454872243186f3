#pragma once

#include <QString>
#include <QVariantMap>

namespace platform::BundleInfo {
// "CFBundleShortVersionString": major.minor.patch of the build.
QString shortVersion();
// "CFBundleVersion": the build number.
QString buildNumber();
// The bundle's information dictionary: the two keys above, each present only when the build set it.
QVariantMap infoDictionary();
} // namespace platform::BundleInfo
