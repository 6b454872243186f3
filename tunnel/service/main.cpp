// braskvpn-vpnd: the per-user VPN service. Started on demand by the app, detached; see VPNService.
#include "platform/DataRootGuard.h"
#include "platform/LogText.h"
#include "platform/SignalDefaults.h"
#include "platform/SignalNotifier.h"
#include "platform/vpn/VPNService.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // SIGTERM is how the service is told to go: an ignore inherited from whoever started it would leave
    // it unstoppable. SIGINT and SIGHUP ignored at start (nohup, a script's background job) stay so.
    platform::SignalDefaults::takeAsCommands({SIGTERM});
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    platform::DataRootGuard::holdInherited();
    platform::vpn::VPNService service;
    // Being told to go (scripts/run's cleanup, a logout) stops the tunnels the way a stop request does,
    // so each leaves behind that it stopped and when.
    platform::SignalNotifier stopSignals({SIGTERM, SIGINT, SIGHUP});
    if (!stopSignals.isValid())
        return 1;
    QObject::connect(&stopSignals, &platform::SignalNotifier::received, &service, &platform::vpn::VPNService::shutDown);

    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "braskvpn-vpnd: %s\n", platform::logEscaped(error).toUtf8().constData());
        return 1;
    }
    return app.exec();
}
