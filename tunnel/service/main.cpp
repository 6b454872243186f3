// braskvpn-vpnd: the per-user VPN service. Started on demand by the app, detached; see VPNService.
#include "platform/vpn/VPNService.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    platform::vpn::VPNService service;
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "braskvpn-vpnd: %s\n", error.toUtf8().constData());
        return 1;
    }
    return app.exec();
}
