#pragma once

#include "models/ServerModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// Helpers for tests that drive the VPN controller against the real VPN service and tunnel extension.
namespace TunnelTestSupport {

// A concrete endpoint on the test's own loopback address (it carries no traffic; the address only
// has to look right to the extension).
ServerModel server(const QString& name, const QString& relayAddress);
// Four servers.json entries (two servers, two relays each) in the app's format.
QJsonArray serversFile(const QString& hostA, const QString& hostB);
void writeServersFile(const QJsonArray& entries);

// The stored profiles (the store file), or nullopt when it cannot be read.
std::optional<QJsonArray> storedProfiles();
// The stored profile of the app's tunnel bundle, if any.
std::optional<QJsonObject> storedAppProfile();
void writeStore(const QByteArray& bytes);

} // namespace TunnelTestSupport
