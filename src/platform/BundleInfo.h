#pragma once

#include <QString>

namespace platform::BundleInfo {
// "CFBundleShortVersionString": major.minor.patch of the build.
QString shortVersion();
// "CFBundleVersion": the build number.
QString buildNumber();
} // namespace platform::BundleInfo
