#pragma once

#include <QJsonArray>
#include <QList>

// servers.json lists one entry per relay endpoint; the entries of one server are consecutive and share
// every key except "relay_address". The app's server list is [Auto, server 1, server 2, ...], so the
// tunnel reports a switch as "activeServerIndex" = 1 + the server's ordinal (never 0, the Auto entry).
namespace platform::vpn::ServerGroups {

// For each entry, the 0-based ordinal of the server it belongs to.
QList<int> serverOrdinals(const QJsonArray& entries);
// The app's list index of the server that entry `entryIndex` belongs to; -1 when out of range.
int appServerIndex(const QJsonArray& entries, int entryIndex);

} // namespace platform::vpn::ServerGroups
