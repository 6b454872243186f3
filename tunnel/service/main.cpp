// braskvpn-vpnd: the per-user VPN service. Started on demand by the app, detached; see VPNService.
#include "platform/LogText.h"
#include "platform/vpn/VPNService.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    platform::vpn::VPNService service;
    // Being told to go (scripts/run's cleanup, a logout) stops the tunnels the way a stop request does,
    // so each leaves behind that it stopped and when.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &service, [&service] {
        char number = 0;
        while (::read(signalPipe[0], &number, 1) == 1)
            service.shutDown();
    });
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        std::signal(number, onSignal);

    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "braskvpn-vpnd: %s\n", platform::logEscaped(error).toUtf8().constData());
        return 1;
    }
    return app.exec();
}
