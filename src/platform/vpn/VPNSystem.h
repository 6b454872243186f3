#pragma once

#include "platform/PlatformError.h"
#include "platform/vpn/VPNStatus.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QLocalSocket;
class QTimer;

namespace platform::vpn {

class VPNConnection;

// This process's link to the per-user VPN service (braskvpn-vpnd), which owns the profile store and
// supervises the tunnel extensions. The service is started on demand, detached, and outlives the app,
// so a tunnel keeps running after the app exits and a later launch sees its real status.
// Lives on the GUI thread; all callbacks and signals arrive there.
class VPNSystem : public QObject {
    Q_OBJECT
public:
    static VPNSystem& instance();

    // The connection object of a profile (created on first use, status invalid until the service says).
    VPNConnection& connection(const QString& identifier);

    using Reply = std::function<void(QJsonObject result, std::optional<PlatformError> error)>;
    // Sends one request to the service (starting it when needed); the reply runs exactly once, later.
    void request(QJsonObject request, Reply reply);

    // Tests: drop the link and every connection object, as if this process had just started.
    void resetForTesting();
    // Tests: called with "send <op>" when a request goes out and "reply <op>" before its reply runs.
    void setTraceForTesting(std::function<void(const QString&)> trace);
    // Tests: apply a status as if the service had announced it.
    void injectStatusForTesting(const QString& identifier, VPNStatus status);

signals:
    // Posted after every status change of any profile's connection (the phone's status notification).
    void statusDidChange(const QString& identifier);

private:
    VPNSystem();
    struct Impl;
    Impl* d;
};

// Where the helper executables are looked up (env override, next to this binary, the build tree).
QString findHelperExecutable(const QString& fileName, const char* overrideVariable);

} // namespace platform::vpn
