// braskvpn-tunnel: the stand-in packet-tunnel extension, launched by the VPN service.
//
//   braskvpn-tunnel --provider-configuration <json> [--parent-pid <pid>]
//
// Signals: SIGTERM (the service's stop request, also sent when the service dies), SIGHUP and SIGINT stop
// the tunnel cleanly and exit 0; so does the loss of the data root it was started for (moved or
// deleted). SIGTERM, SIGHUP and the test commands are taken even when they were ignored at start, so the
// tunnel can always be stopped. Test commands:
// SIGUSR1 drops the tunnel the way a crash would (the process kills itself), SIGUSR2 switches to
// another server of servers.json. With BRASKVPN_TUNNEL_CRASH_ON_START set in its environment, it
// kills itself right after reading its configuration, before it reports up.
#include "PacketTunnelProvider.h"
#include "TunnelLog.h"

#include "platform/DataRootGuard.h"
#include "platform/RootWatch.h"
#include "platform/SignalDefaults.h"
#include "platform/SignalNotifier.h"

#include <QCoreApplication>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
QString argumentAfter(const QStringList& arguments, const QString& name) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}
} // namespace

int main(int argc, char** argv) {
    platform::SignalDefaults::takeAsCommands({SIGTERM, SIGHUP, SIGUSR1, SIGUSR2});
    // The tunnel lives only as long as the service that supervises it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString parent = argumentAfter(arguments, QStringLiteral("--parent-pid"));
    if (!parent.isEmpty() && ::getppid() != parent.toLongLong())
        return 1;
    platform::DataRootGuard::holdInherited();

    platform::SignalNotifier handled({SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2});
    if (!handled.isValid())
        return 1;
    std::signal(SIGPIPE, SIG_IGN);

    PacketTunnelProvider provider;
    QObject::connect(&handled, &platform::SignalNotifier::received, &app, [&provider](int number) {
        if (number == SIGUSR1) {
            TunnelLog::write(QStringLiteral("dropping (test command)"));
            ::kill(::getpid(), SIGKILL);
        } else if (number == SIGUSR2) {
            provider.switchServer();
        } else {
            provider.stopTunnel();
            QCoreApplication::exit(0);
        }
    });

    // Also without a service to stop it: no tunnel runs on for a root that is gone.
    platform::RootWatch rootWatch;
    QObject::connect(&rootWatch, &platform::RootWatch::lost, &app, [&provider] {
        TunnelLog::write(QStringLiteral("the data root was moved or deleted"));
        provider.stopTunnel();
        QCoreApplication::exit(0);
    });

    const QByteArray configuration =
        argumentAfter(arguments, QStringLiteral("--provider-configuration")).toUtf8();
    if (!provider.startTunnel(configuration))
        return 1;
    return app.exec();
}
