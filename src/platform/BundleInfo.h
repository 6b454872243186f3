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

// True when the running program is one of the build tree's (not an installed copy): only then may it
// fall back to files of the build and source trees (the demo deployment, the helpers under tunnel/).
bool runsFromBuildTree();
// Where an installed app keeps its helper programs (the VPN service and the tunnel extension): the
// libexec folder of the installation the app belongs to. Empty without an application object.
QString installedHelperDir();
// The system-wide configuration folder of the installation (for example /etc/braskvpn).
QString systemConfigDir();
} // namespace platform::BundleInfo
