#pragma once

#include <QString>
#include <optional>

namespace platform {

// The file container an app shares with its extensions: <data root>/AppGroups/<group>, owner-only.
// "No container" (nullopt) is a real outcome: the root is missing, read-only or not a directory.
namespace AppGroupContainer {
std::optional<QString> url(const QString& groupIdentifier);
} // namespace AppGroupContainer

// Identifiers shared by the app and its tunnel extension.
inline const QString kAppGroup = QStringLiteral("group.com.veltrano.BraskVPN");
inline const QString kTunnelBundleId = QStringLiteral("com.veltrano.BraskVPN.Tunnel");

} // namespace platform
