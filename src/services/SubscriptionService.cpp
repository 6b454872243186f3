/*
 * Builds the relay configuration from the deployment and chooses relays by their reported load.
 * The constructor fills m_relayOptions with one list per region, relay host A first and host B
 * second, and the other methods read that map through regionKey(). fetchServers() gives the two
 * built-in servers on host A. writeServersFile() expands each server into one servers.json entry
 * per relay of its region. relayLoad() fetches and decodes a status report through BoundedFetch,
 * while bestRelayAddress() and bestServer() start all probes together, gather them with
 * CompletionOrder and keep the lowest load.
 */
#include "services/SubscriptionService.h"

#include "platform/AppGroupContainer.h"
#include "platform/DefaultsWriter.h"
#include "platform/JsonSerialization.h"
#include "platform/LogText.h"
#include "services/BoundedFetch.h"
#include "services/CompletionOrder.h"
#include "services/RelayStatus.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(lcRelays, "braskvpn.relays")

namespace {

const QString kNetherlands = QStringLiteral("NL");
const QString kUsa = QStringLiteral("US");
// Tunnel and status ports of each region; the same on every relay host.
constexpr int kNetherlandsTunnelPort = 8443;
constexpr int kNetherlandsStatusPort = 8480;
constexpr int kUsaTunnelPort = 8445;
constexpr int kUsaStatusPort = 8481;
// The built-in servers resolve names through this public resolver.
const QString kBuiltInDns = QStringLiteral("1.1.1.1");

RelayOption relayOption(const QString& host, int tunnelPort, int statusPort) {
    return {host + QLatin1Char(':') + QString::number(tunnelPort),
            QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(statusPort)};
}

ServerModel builtInServer(const QString& name, const QString& relayAddress,
                          const platform::Deployment& deployment, const platform::ServerDeployment& server) {
    ServerModel::Connection c;
    c.name = name;
    c.relayAddress = relayAddress;
    c.psk = deployment.tunnelPSK;
    c.sni = deployment.tlsServerName;
    c.dns = kBuiltInDns;
    c.serverFingerprint = server.serverFingerprint;
    c.numConnections = 4;
    c.minLiveConnections = 1;
    c.tunMTU = 1400;
    c.registrationPSK = server.registrationPSK;
    return ServerModel(std::move(c));
}

} // namespace

SubscriptionService& SubscriptionService::shared() {
    // Heap-allocated and never deleted, so the instance stays valid for the whole process.
    static auto* instance = new SubscriptionService(platform::Deployment::load());
    return *instance;
}

SubscriptionService::SubscriptionService(platform::Deployment deployment)
    : m_deployment(std::move(deployment)) {
    // An invalid deployment is only logged; the relay map is still built from whatever hosts it
    // holds.
    if (!m_deployment.isValid())
        qCWarning(lcRelays).noquote() << platform::logEscaped(m_deployment.error);
    const QString& a = m_deployment.relayHostA;
    const QString& b = m_deployment.relayHostB;
    m_relayOptions.insert(kNetherlands, {relayOption(a, kNetherlandsTunnelPort, kNetherlandsStatusPort),
                                         relayOption(b, kNetherlandsTunnelPort, kNetherlandsStatusPort)});
    m_relayOptions.insert(kUsa, {relayOption(a, kUsaTunnelPort, kUsaStatusPort),
                                 relayOption(b, kUsaTunnelPort, kUsaStatusPort)});
}

SubscriptionService::~SubscriptionService() = default;

QCoro::Task<QList<ServerModel>> SubscriptionService::fetchServers() {
    // Both built-in servers start on the first option of their region, relay host A.
    const QString nl = m_relayOptions.value(kNetherlands).first().address;
    const QString us = m_relayOptions.value(kUsa).first().address;
    co_return QList<ServerModel>{
        builtInServer(QStringLiteral("🇳🇱 NETHERLANDS"), nl, m_deployment, m_deployment.netherlands),
        builtInServer(QStringLiteral("🇺🇸 USA"), us, m_deployment, m_deployment.usa)};
}

QString SubscriptionService::regionKey(const ServerModel& server) {
    // Matched on the name, case-sensitively. A name holding both words counts as the Netherlands,
    // and one holding neither has no relay alternatives.
    if (server.name().contains(QLatin1String("NETHERLANDS")))
        return kNetherlands;
    if (server.name().contains(QLatin1String("USA")))
        return kUsa;
    return {};
}

void SubscriptionService::writeServersFile(const QList<ServerModel>& servers) {
    const auto container = platform::AppGroupContainer::url(platform::kAppGroup);
    if (!container)
        return;

    QJsonArray entries;
    for (const ServerModel& server : servers) {
        QStringList addresses;
        const auto options = m_relayOptions.constFind(regionKey(server));
        // A server of a known region is written once per relay of that region, host A then host B,
        // and its own relayAddress is not used; any other server gets one entry with its own
        // address.
        if (options != m_relayOptions.constEnd()) {
            for (const RelayOption& option : *options)
                addresses.append(option.address);
        } else {
            addresses.append(server.relayAddress());
        }

        // A missing count becomes 4 and anything below 2 becomes 1, so 0 or 1 give 1 and 3 stays
        // 3. The minimum of live connections is likewise raised to at least 1, and the MTU
        // defaults to 1400.
        const qint64 num =
            !server.numConnections() ? 4 : (*server.numConnections() < 2 ? 1 : *server.numConnections());
        const qint64 minLive = server.minLiveConnections().value_or(1) < 2 ? 1 : *server.minLiveConnections();
        const qint64 mtu = server.tunMTU().value_or(1400);

        for (const QString& address : addresses) {
            QJsonObject entry{{QStringLiteral("relay_address"), address},
                              {QStringLiteral("psk"), server.psk()},
                              {QStringLiteral("sni"), server.sni()},
                              {QStringLiteral("num_connections"), num},
                              {QStringLiteral("min_live_connections"), minLive},
                              {QStringLiteral("tun_mtu"), mtu}};
            // Optional keys are left out when absent; dns is written whenever it is set, even
            // empty.
            if (server.dns())
                entry.insert(QStringLiteral("dns"), *server.dns());
            if (server.serverFingerprint() && !server.serverFingerprint()->isEmpty())
                entry.insert(QStringLiteral("server_fingerprint"), *server.serverFingerprint());
            if (server.registrationPSK() && !server.registrationPSK()->isEmpty())
                entry.insert(QStringLiteral("registration_psk"), *server.registrationPSK());
            entries.append(entry);
        }
    }

    // From the writer thread: the tunnel's list never holds the window. A write the disk cannot take now
    // is tried again, and a newer list takes its place in line.
    const QString path = *container + QStringLiteral("/servers.json");
    const QByteArray bytes = platform::JsonSerialization::sortedCompact(entries);
    platform::DefaultsWriter::enqueue(
        {path}, [path, bytes] { return platform::StorageOutcome::replaceFile(path, bytes); },
        platform::DefaultsWriter::Overlay{{}, bytes});
}

QCoro::Task<double> SubscriptionService::relayLoad(QString statusEndpoint) {
    const QUrl url(statusEndpoint, QUrl::StrictMode);
    // Endpoints that are not absolute URLs with a host are rejected before any fetch, so such an
    // entry costs nothing and counts as kFailedLoad.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        co_return kFailedLoad;

    // The status endpoints are plain HTTP, so anyone on the way may answer: the fetch bounds the whole
    // probe (connecting, waiting and reading) by one deadline, and what it reads by the caps, before
    // anything is buffered. Any cache on the way is asked for a fresh answer.
    BoundedFetch::Request request;
    request.url = url;
    request.allowPlainHttp = true;
    request.deadlineMs = kProbeTimeoutMs;
    request.maxHeaderBytes = kMaxStatusHeaderBytes;
    request.maxBodyBytes = kMaxStatusBodyBytes;
    const BoundedFetch::Owned fetch = BoundedFetch::create();
    fetch->start(request);
    co_await qCoro(fetch.get(), &BoundedFetch::finished);

    // Any HTTP answer counts, whatever its status; only its body is read.
    if (fetch->outcome() != BoundedFetch::Outcome::Answered)
        co_return kFailedLoad;
    // A body that is not a valid report counts as a failed probe, the same as no answer.
    const auto status = RelayStatus::decode(fetch->body());
    co_return status ? status->load : kFailedLoad;
}

QCoro::Task<QString> SubscriptionService::bestRelayAddress(ServerModel server) {
    const QList<RelayOption> options = m_relayOptions.value(regionKey(server));
    // This also covers a region with no relays, where value() gives an empty list and the server's
    // own address is returned.
    if (options.size() < 2)
        co_return server.relayAddress();

    struct Probe {
        QString address;
        double load;
    };
    // The load is awaited on its own line: g++ 12 corrupts the other members of a braced initializer
    // that contains a co_await.
    const auto probe = [](SubscriptionService* self, RelayOption option) -> QCoro::Task<Probe> {
        const double load = co_await self->relayLoad(option.statusEndpoint);
        co_return Probe{option.address, load};
    };
    std::vector<QCoro::Task<Probe>> probes;
    // Each probe starts running as it is created, so all relays are queried together and the total
    // wait is about one probe's deadline, kProbeTimeoutMs.
    for (const RelayOption& option : options)
        probes.push_back(probe(this, option));

    // Starting from infinity lets any result win, even a failed probe's kFailedLoad of 100. With
    // loads A=100 (failed) and B=0.4, B is chosen; if both fail, the probe that finished first
    // wins.
    Probe best{server.relayAddress(), std::numeric_limits<double>::infinity()};
    // Results in the order the probes finished; a tie keeps the earlier one.
    const QList<Probe> finished = co_await CompletionOrder::collect(std::move(probes));
    for (const Probe& result : finished) {
        if (result.load < best.load)
            best = result;
    }
    co_return best.address;
}

QCoro::Task<std::optional<ServerModel>> SubscriptionService::bestServer(QList<ServerModel> servers) {
    if (servers.isEmpty())
        co_return std::nullopt;

    struct Probe {
        qsizetype position;
        QString address;
        double load;
    };
    const auto probe = [](SubscriptionService* self, qsizetype position,
                          RelayOption option) -> QCoro::Task<Probe> {
        const double load = co_await self->relayLoad(option.statusEndpoint);
        co_return Probe{position, option.address, load};
    };
    std::vector<QCoro::Task<Probe>> probes;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        // Every server contributes one probe per relay of its region. A server with no region adds
        // none and can never be chosen, unless no server has a region.
        for (const RelayOption& option : m_relayOptions.value(regionKey(servers.at(i))))
            probes.push_back(probe(this, i, option));
    }
    if (probes.empty())
        co_return servers.first();

    std::optional<ServerModel> best;
    double bestLoad = std::numeric_limits<double>::infinity();
    const QList<Probe> finished = co_await CompletionOrder::collect(std::move(probes));
    for (const Probe& result : finished) {
        // The strict comparison keeps the earliest finisher on ties. Only the winning pair becomes
        // a server, carrying the address of the relay that reported that load.
        if (result.load < bestLoad) {
            bestLoad = result.load;
            best = servers.at(result.position).withRelayAddress(result.address);
        }
    }
    co_return best;
}
