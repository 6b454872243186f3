#pragma once

#include "platform/vpn/ProfileStore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// What the VPN service and its clients share: where the service listens, how a message is framed, and
// the check that the other end of the socket belongs to this user.
namespace platform::vpn::ServiceLink {

// One JSON object per line. Longer lines are refused (a peer cannot make the other side buffer without end).
// A reply carries the whole profile store, written compact with a small envelope per profile: four times
// the store's limit leaves room for that, and a sender never writes a longer line (fits()).
constexpr qsizetype kMaxMessageBytes = 4 * ProfileStore::kMaxStoreBytes;

// The service's files in the runtime root; the socket is reached through platform::SocketFolder. One
// service serves one data root (its profile store is there), so in a runtime root that several data roots
// share they carry the root's key.
QString socketName();
QString socketPath();
QString lockPath();
QString pidPath();
// The service's own log (start, stop, tunnel launches and exits; never configuration contents).
QString logPath();

QByteArray frame(const QJsonObject& message);
// True when a framed message is short enough for the other end to take.
inline bool fits(const QByteArray& framed) { return framed.size() <= kMaxMessageBytes + 1; }
// Takes every complete line off `buffer`. Returns false when the peer sent an over-long or non-object line.
bool takeMessages(QByteArray& buffer, QList<QJsonObject>* messages);

// True when the process at the other end of the local socket runs as this process's user (the effective uid,
// which the kernel reports for the peer too).
bool peerIsSameUser(qintptr socketDescriptor);

} // namespace platform::vpn::ServiceLink
