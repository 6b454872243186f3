// braskvpn-tunnel: the stand-in packet-tunnel extension, launched by the VPN service.
//
//   braskvpn-tunnel --provider-configuration <json> [--parent-pid <pid>]
//
// Signals: SIGTERM / SIGINT stop the tunnel (the service's stop request). Test commands:
// SIGUSR1 drops the tunnel the way a crash would (the process kills itself), SIGUSR2 switches to
// another server of servers.json. With BRASKVPN_TUNNEL_CRASH_ON_START set in its environment, it
// kills itself right after reading its configuration, before it reports up.
#include "PacketTunnelProvider.h"
#include "TunnelLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

QString argumentAfter(const QStringList& arguments, const QString& name) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}
} // namespace

int main(int argc, char** argv) {
    // The tunnel lives only as long as the service that supervises it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString parent = argumentAfter(arguments, QStringLiteral("--parent-pid"));
    if (!parent.isEmpty() && ::getppid() != parent.toLongLong())
        return 1;

    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    for (int number : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2})
        std::signal(number, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    PacketTunnelProvider provider;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&provider] {
        char number = 0;
        while (::read(signalPipe[0], &number, 1) == 1) {
            if (number == SIGUSR1) {
                TunnelLog::write(QStringLiteral("dropping (test command)"));
                ::kill(::getpid(), SIGKILL);
            } else if (number == SIGUSR2) {
                provider.switchServer();
            } else {
                provider.stopTunnel();
                QCoreApplication::exit(0);
            }
        }
    });

    const QByteArray configuration =
        argumentAfter(arguments, QStringLiteral("--provider-configuration")).toUtf8();
    if (!provider.startTunnel(configuration))
        return 1;
    return app.exec();
}
