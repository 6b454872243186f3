// How much memory and time one relay status probe costs against hostile relays on loopback.
//
//   build/bench/bench_relay_probe [--qt] [--rounds n] [--cap seconds] [mode ...]
//
// For each mode the bench serves plain HTTP on 127.0.47.2 with the shared test server (the relay modes of
// tests/support/VersionServer, on a thread of its own and without its flood limit, so an endless answer
// flows as fast as the client reads it) and runs one probe in a fresh child process, `rounds` times
// (default 3). The child reports how long the probe took, its peak RSS over its resident size just before
// the probe (taken 2.5 s after the probe started, so what a probe leaves running behind it counts too),
// and the load it gave; the bench prints every round and the worst of them. --qt measures the same probe
// made with Qt Network instead of libcurl (a QNetworkAccessManager GET, a 2 s precise timer that aborts
// it, the 8 KiB body cap applied as the reply is read), to compare the two stacks against the same relays;
// children still running after --cap seconds (default 30) are killed and reported as such.
#include "BenchSupport.h"
#include "OnOwnThread.h"
#include "VersionServer.h"
#include "platform/Deployment.h"
#include "RelayFixture.h"
#include "services/RelayStatus.h"
#include "services/SubscriptionService.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

const QHostAddress kHost(QStringLiteral("127.0.47.2"));

class BenchService : public SubscriptionService {
public:
    using SubscriptionService::relayLoad;
    using SubscriptionService::SubscriptionService;
};

// ---- the Qt Network probe (child, --qt) ----

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
};

bool isHttpAnswer(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Qt Network with one precise deadline timer, the body cap applied in readyRead.
QCoro::Task<double> qtRelayLoad(QNetworkAccessManager& network, QUrl url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network.get(request));
    bool failed = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&failed, r = reply.get()] {
        failed = true;
        r->abort();
    });
    deadline.start(SubscriptionService::kProbeTimeoutMs);
    QByteArray body;
    const auto take = [&failed, &body, r = reply.get()] {
        if (failed || !r->isOpen())
            return;
        body.append(r->read(SubscriptionService::kMaxStatusBodyBytes + 1 - body.size()));
        if (body.size() > SubscriptionService::kMaxStatusBodyBytes) {
            failed = true;
            r->abort();
        }
    };
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), take);
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(SubscriptionService::kProbeTimeoutMs + 1000));
    deadline.stop();
    take();
    if (failed || !reply->isFinished() || !isHttpAnswer(reply->error()))
        co_return SubscriptionService::kFailedLoad;
    const auto status = RelayStatus::decode(body);
    co_return status ? status->load : SubscriptionService::kFailedLoad;
}

int runProbe(const QString& url, bool qt)
{
    BenchService service(platform::Deployment::fromJson(
        QJsonObject{{"relay_host_a", kHost.toString()}, {"relay_host_b", kHost.toString()}}, QStringLiteral("bench")));
    QNetworkAccessManager network;
    network.setCache(nullptr);
    const qint64 before = bench::statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const double load = qt ? QCoro::waitFor(qtRelayLoad(network, QUrl(url))) : QCoro::waitFor(service.relayLoad(url));
    const qint64 elapsed = clock.elapsed();
    // The peak includes whatever the probe leaves running behind it until its deadline and half a second.
    QEventLoop settle;
    QTimer::singleShot(qMax<qint64>(0, SubscriptionService::kProbeTimeoutMs + 500 - elapsed), &settle, &QEventLoop::quit);
    settle.exec();
    std::printf("%lld %lld %g\n", elapsed, bench::statusKb("VmHWM:") - before, load);
    return 0;
}

// ---- the hostile relay (parent) ----

struct Figures {
    double seconds = 0;
    double peakMb = 0;
};

bool runRound(const QString& mode, bool qt, int capSeconds, Figures* worst)
{
    // On a thread of its own, so it sends as fast as the child reads.
    const OnOwnThread<VersionServer> relay([mode] {
        auto* server = new VersionServer(kHost);
        server->body = RelayFixture::statusBody(0.25);
        server->floodLimit = std::numeric_limits<qint64>::max();
        if (!server->setMode(mode))
            qFatal("unknown mode %s", qPrintable(mode));
        return server;
    });
    const QString url = relay.read([](VersionServer& s) { return s.url(); });
    QStringList arguments{QStringLiteral("--child"), url};
    if (qt)
        arguments << QStringLiteral("--qt");
    const std::optional<QByteArray> output =
        bench::runChild(arguments, QProcessEnvironment::systemEnvironment(), capSeconds);
    const QString label = (qt ? QStringLiteral("qt   ") : QStringLiteral("curl ")) + mode;
    if (!output) {
        std::printf("%-24s still running after %d s (killed)\n", qPrintable(label), capSeconds);
        return false;
    }
    const QList<QByteArray> figures = output->trimmed().split(' ');
    if (figures.size() != 3) {
        std::printf("%-24s child failed\n", qPrintable(label));
        return false;
    }
    const Figures round{figures[0].toDouble() / 1000.0, figures[1].toDouble() / 1024.0};
    std::printf("%-24s %6.2f s   peak RSS +%7.1f MB   load %s   sent %.1f MB\n", qPrintable(label), round.seconds,
                round.peakMb, figures[2].constData(), double(relay.read([](VersionServer& s) { return s.bytesSent; })) / (1 << 20));
    std::fflush(stdout);
    worst->seconds = std::max(worst->seconds, round.seconds);
    worst->peakMb = std::max(worst->peakMb, round.peakMb);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool qt = arguments.removeAll(QStringLiteral("--qt")) > 0;
    if (arguments.value(0) == QLatin1String("--child"))
        return runProbe(arguments.value(1), qt);
    const int capSeconds = bench::takeOption(arguments, QStringLiteral("--cap"), 30);
    const int rounds = bench::takeOption(arguments, QStringLiteral("--rounds"), 3);
    const QStringList modes = arguments.isEmpty() ? QStringList{QStringLiteral("valid")} + VersionServer::hostileModes()
                                                  : arguments;
    int failures = 0;
    QList<std::pair<QString, Figures>> summary;
    for (const QString& mode : modes) {
        Figures worst;
        for (int round = 0; round < rounds; ++round)
            failures += runRound(mode, qt, capSeconds, &worst) ? 0 : 1;
        summary.append({mode, worst});
    }
    std::printf("\nworst of %d rounds (%s)\n", rounds, qt ? "Qt Network probe" : "libcurl probe");
    for (const auto& [mode, worst] : summary)
        std::printf("%-20s %6.2f s   peak RSS +%7.1f MB\n", qPrintable(mode), worst.seconds, worst.peakMb);
    return failures == 0 ? 0 : 1;
}
