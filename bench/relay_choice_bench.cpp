// How long a relay choice takes compared with its slowest single probe. The probes of one choice run
// together, so the choice should take the slowest probe's time plus a little, not the sum of all.
// Target: choice <= slowest probe + 20 ms. Runs against loopback relays in this process.
#include "RelayFixture.h"
#include "platform/Deployment.h"
#include "services/SubscriptionService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <cstdio>
#include <functional>

namespace {
const QHostAddress kHostA(QStringLiteral("127.0.200.1"));
const QHostAddress kHostB(QStringLiteral("127.0.200.2"));
constexpr double kAllowanceMs = 20.0;

class BenchService : public SubscriptionService {
public:
    using SubscriptionService::relayLoad;
    using SubscriptionService::SubscriptionService;
};

double timeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Scenario {
    const char* name;
    // status settings per (host, status port): A-NL, B-NL, A-US, B-US
    RelayFixture::Status a8480, b8480, a8481, b8481;
    bool wholeList; // bestServer over both locations, else bestRelayAddress for NL
    int repeats;
};

bool run(RelayFixture& fixture, BenchService& service, const Scenario& s) {
    fixture.setStatus(kHostA, 8480, s.a8480);
    fixture.setStatus(kHostB, 8480, s.b8480);
    fixture.setStatus(kHostA, 8481, s.a8481);
    fixture.setStatus(kHostB, 8481, s.b8481);
    const QList<ServerModel> servers = QCoro::waitFor(service.fetchServers());

    // Each probe of the choice on its own, one after the other.
    QStringList endpoints;
    for (const RelayOption& o : service.relayOptions().value(QStringLiteral("NL")))
        endpoints << o.statusEndpoint;
    if (s.wholeList) {
        for (const RelayOption& o : service.relayOptions().value(QStringLiteral("US")))
            endpoints << o.statusEndpoint;
    }
    double slowest = 0, sum = 0;
    for (const QString& endpoint : endpoints) {
        double best = 1e9;
        for (int i = 0; i < s.repeats; ++i)
            best = std::min(best, timeMs([&] { QCoro::waitFor(service.relayLoad(endpoint)); }));
        slowest = std::max(slowest, best);
        sum += best;
    }

    double choice = 1e9;
    for (int i = 0; i < s.repeats; ++i) {
        choice = std::min(choice, timeMs([&] {
                              if (s.wholeList)
                                  QCoro::waitFor(service.bestServer(servers));
                              else
                                  QCoro::waitFor(service.bestRelayAddress(servers.first()));
                          }));
    }

    const double ratio = choice / slowest;
    const bool met = choice <= slowest + kAllowanceMs;
    std::printf("%-44s probes %d  slowest %8.1f ms  sum %8.1f ms  choice %8.1f ms  ratio %.3f  overhead "
                "%+6.1f ms  %s\n",
                s.name, int(endpoints.size()), slowest, sum, choice, ratio, choice - slowest,
                met ? "ok" : "MISSED");
    return met;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RelayFixture fixture;
    QString error;
    if (!fixture.addRelay(kHostA, &error) || !fixture.addRelay(kHostB, &error)) {
        std::fprintf(stderr, "bench_relay_choice: %s\n", qPrintable(error));
        return 1;
    }
    BenchService service(platform::Deployment::fromJson(
        QJsonObject{{"relay_host_a", kHostA.toString()}, {"relay_host_b", kHostB.toString()}},
        QStringLiteral("bench")));

    using M = RelayFixture::Mode;
    const auto st = [](double load, int delay, M mode = M::Normal) {
        return RelayFixture::Status{load, delay, mode};
    };
    const Scenario scenarios[] = {
        {"two relays, immediate answers", st(0.5, 0), st(0.3, 0), st(0.5, 0), st(0.5, 0), false, 20},
        {"two relays, 50 and 80 ms", st(0.5, 50), st(0.3, 80), st(0.5, 0), st(0.5, 0), false, 5},
        {"four relays, 50/60/70/80 ms", st(0.5, 50), st(0.3, 60), st(0.2, 70), st(0.9, 80), true, 5},
        {"four relays, one silent, three at 50 ms", st(0.1, 0, M::Blackhole), st(0.3, 50), st(0.2, 50),
         st(0.9, 50), true, 2},
    };
    std::printf("relay choice vs slowest single probe (target: choice <= slowest + %.0f ms)\n", kAllowanceMs);
    bool allMet = true;
    for (const Scenario& s : scenarios)
        allMet = run(fixture, service, s) && allMet;
    return allMet ? 0 : 1;
}
