/*
 * Checks how the subscription service reads relay status bodies, measures one relay's load and
 * picks a relay for a server, against loopback relays: two served by the in-process fixture, two
 * by the separate relay-fixture program and one hostile server on its own thread. initTestCase
 * finds an address block where the fixture can listen. init resets both fixture relays to load 0.5
 * and clears their counters before each test. serviceOn then writes a deployment naming two relay
 * hosts and builds a fresh service from it. Every probe is awaited with QCoro::waitFor, and the
 * rows expect any failed probe to count as load 100.
 */
#include "LoopbackBlock.h"
#include "OnOwnThread.h"
#include "RelayFixture.h"
#include "TestRoot.h"
#include "VersionServer.h"
#include "platform/Deployment.h"
#include "services/RelayStatus.h"
#include "services/SubscriptionService.h"

#include <QProcess>
#include <QtTest>

using Mode = RelayFixture::Mode;
using Status = RelayFixture::Status;

// This file's loopback relays (chosen in initTestCase): two served by the in-process fixture, one with
// nothing listening, two served by the relay-fixture program, and host 30 for hostile relays.
static LoopbackBlock s_block(104);
// Filled by initTestCase and read by the data functions, which works because Qt Test runs
// initTestCase before any _data function.
static QHostAddress s_relay1, s_relay2;
static QString s_nobody, s_programRelayA, s_programRelayB;

// Needed so Status can be a column type in QTest::addColumn and be fetched with QFETCH.
Q_DECLARE_METATYPE(RelayFixture::Status)

namespace {
// Gives every call a new uuid and the same psk and sni. The bestRelay tests rely only on the name,
// whose region decides the port, and on the address, which a known region replaces.
ServerModel namedServer(const QString& name, const QString& address, int ping = 0) {
    ServerModel::Connection c;
    c.name = name;
    c.relayAddress = address;
    c.psk = QStringLiteral("k");
    c.sni = QStringLiteral("s");
    return ServerModel(QUuid::createUuid(), c, ping, false, QStringLiteral("{\"raw\":1}"));
}

// Shorthand for a fixture answer: the load it reports, how many milliseconds it waits before
// answering and how it answers.
Status st(double load, int delayMs = 0, Mode mode = Mode::Normal) {
    return Status{load, delayMs, mode};
}
} // namespace

// Opens the protected single probe, as the benchmark does.
class ProbingService : public SubscriptionService {
public:
    using SubscriptionService::relayLoad;
    using SubscriptionService::SubscriptionService;
};

// The fixture lives as long as the test object, so the sockets opened in initTestCase serve every
// test; only the deployment root is rebuilt per test.
class TestRelayChoice : public QObject {
    Q_OBJECT

    RelayFixture m_fixture;
    // Created in init and dropped in cleanup, so each test writes its deployment into a fresh
    // root.
    std::unique_ptr<TestRoot> m_root;

    // The deployment must be written before Deployment::load, because the service learns the relay
    // hosts only from what is loaded at construction.
    std::unique_ptr<ProbingService> serviceOn(const QString& hostA, const QString& hostB) {
        m_root->writeDeployment(hostA, hostB);
        return std::make_unique<ProbingService>(platform::Deployment::load());
    }

private slots:
    void initTestCase() {
        QString error;
        bool listening = false;
        // Up to ten blocks are tried. Because of the &&, host 2 is tried only if host 1 listens,
        // so error holds the reason of the first host that failed in the last attempt, which
        // QVERIFY2 prints after ten failures.
        for (int attempt = 0; attempt < 10 && !listening; ++attempt) {
            m_fixture.close();
            s_block.next();
            listening =
                m_fixture.addRelay(s_block.host(1), &error) && m_fixture.addRelay(s_block.host(2), &error);
            // Addresses are recorded only from the block that worked. Host 9 is never listened on,
            // so probes to it find nobody, and hosts 21 and 22 are left free for the fixture
            // program.
            if (listening) {
                s_relay1 = s_block.host(1);
                s_relay2 = s_block.host(2);
                s_nobody = s_block.hostText(9);
                s_programRelayA = s_block.hostText(21);
                s_programRelayB = s_block.hostText(22);
            }
        }
        QVERIFY2(listening, qPrintable(error));
    }
    // Resets both relays to load 0.5, no delay and normal answers, and zeroes the request
    // counters, so no status or count leaks from the previous test.
    void init() {
        m_root = std::make_unique<TestRoot>();
        m_fixture.setStatus(s_relay1, st(0.5));
        m_fixture.setStatus(s_relay2, st(0.5));
        m_fixture.resetCounters();
    }
    void cleanup() { m_root.reset(); }

    // Field order does not matter and extra keys are ignored. Integer fields accept 3.0 but not
    // 3.5 or 1e20, while int64 max and capacity -1 pass. A load of 12 decodes as is, so no upper
    // bound is applied. A missing, null or text-typed field, a top-level array, non-JSON or an
    // empty body all fail to decode.
    void statusBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<double>("load");
        QTest::newRow("complete") << QByteArray(R"({"idle":3,"active":7,"capacity":10,"load":0.7})") << true
                                  << 0.7;
        QTest::newRow("key order and extra keys")
            << QByteArray(R"({"load":12,"x":[1],"capacity":-1,"active":0,"idle":9223372036854775807})")
            << true << 12.0;
        QTest::newRow("whole number with .0")
            << QByteArray(R"({"idle":3.0,"active":7,"capacity":10,"load":1})") << true << 1.0;
        QTest::newRow("no idle") << QByteArray(R"({"active":7,"capacity":10,"load":0.1})") << false << 0.0;
        QTest::newRow("null load") << QByteArray(R"({"idle":3,"active":7,"capacity":10,"load":null})")
                                   << false << 0.0;
        QTest::newRow("load as text")
            << QByteArray(R"({"idle":3,"active":7,"capacity":10,"load":"0.1"})") << false << 0.0;
        QTest::newRow("fraction in an integer")
            << QByteArray(R"({"idle":3.5,"active":7,"capacity":10,"load":0.1})") << false << 0.0;
        QTest::newRow("integer beyond 64 bits")
            << QByteArray(R"({"idle":1e20,"active":7,"capacity":10,"load":0.1})") << false << 0.0;
        QTest::newRow("array") << QByteArray(R"([{"idle":3,"active":7,"capacity":10,"load":0.1}])") << false
                               << 0.0;
        QTest::newRow("not JSON") << QByteArray("load=0.1") << false << 0.0;
        QTest::newRow("empty") << QByteArray() << false << 0.0;
    }
    void statusBodies() {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(double, load);
        // The load is compared only when decoding succeeded; a failed row's load column is never
        // read.
        const auto status = RelayStatus::decode(body);
        QCOMPARE(status.has_value(), decodes);
        if (decodes)
            QCOMPARE(status->load, load);
    }

    // Every row probes port 8480. HTTP 500 with a valid body still yields its load, so the status
    // code alone does not fail a probe. Every other broken answer, an unreachable host, a
    // malformed URL and an empty endpoint give 100.
    void singleProbe_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<Status>("status");
        QTest::addColumn<double>("load");
        const QString relay1 = "http://" + s_relay1.toString() + ":8480";
        QTest::newRow("answer") << relay1 << st(0.25) << 0.25;
        QTest::newRow("HTTP 500 with a valid body counts") << relay1 << st(0.3, 0, Mode::ServerError) << 0.3;
        QTest::newRow("missing idle") << relay1 << st(0.1, 0, Mode::MissingIdle) << 100.0;
        QTest::newRow("body beyond the size limit") << relay1 << st(0.1, 0, Mode::HugeBody) << 100.0;
        QTest::newRow("body that never ends") << relay1 << st(0.1, 0, Mode::TrickleBody) << 100.0;
        QTest::newRow("silent relay") << relay1 << st(0.1, 0, Mode::Blackhole) << 100.0;
        QTest::newRow("nobody listening") << "http://" + s_nobody + ":8480" << st(0.1) << 100.0;
        QTest::newRow("not a URL") << QStringLiteral("http://[::1:8480") << st(0.1) << 100.0;
        QTest::newRow("empty text") << QString() << st(0.1) << 100.0;
    }
    void singleProbe() {
        QFETCH(QString, endpoint);
        QFETCH(Status, status);
        QFETCH(double, load);
        // Only relay 1 gets the row's status; for the nobody, not-a-URL and empty rows it is never
        // probed.
        m_fixture.setStatus(s_relay1, status);
        auto service = serviceOn(s_relay1.toString(), s_relay2.toString());
        QCOMPARE(QCoro::waitFor(service->relayLoad(endpoint)), load);
    }

    // A relay, or anyone on the way, that answers without end, too slowly or not at all costs one failed
    // probe: the probe stops reading after a few status sizes instead of taking what is sent until the
    // deadline (at loopback speed, gigabytes).
    void hostileRelaysCountAsFailed_data() {
        // The "valid" row shows the same server yields 0.25 when it answers normally, so the 100
        // in every hostile row comes from the mode alone.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("load");
        QTest::newRow("valid (the same server, answering)") << QStringLiteral("valid") << 0.25;
        for (const QString& mode : VersionServer::hostileModes())
            QTest::newRow(qPrintable(mode)) << mode << 100.0;
    }
    void hostileRelaysCountAsFailed() {
        QFETCH(QString, mode);
        QFETCH(double, load);
        // The server is built by the lambda OnOwnThread is given and is reached only through
        // relay.read, so it keeps serving while this thread blocks in waitFor.
        const OnOwnThread<VersionServer> relay([mode] {
            auto* server = new VersionServer(s_block.host(30));
            server->body = RelayFixture::statusBody(0.25);
            // An unknown mode aborts the run rather than letting a server in its default mode pass
            // the row.
            if (!server->setMode(mode))
                qFatal("unknown mode");
            return server;
        });
        const QString url = relay.read([](VersionServer& s) { return s.url(); });
        auto service = serviceOn(s_relay1.toString(), s_relay2.toString());

        QCOMPARE(QCoro::waitFor(service->relayLoad(url)), load);
        // The close may be seen only after the probe has returned, hence the polling. Exactly one
        // close and one request also show the probe does not retry.
        QTRY_COMPARE(relay.read([](VersionServer& s) { return s.closedByPeer; }), 1);
        QCOMPARE(relay.read([](VersionServer& s) { return s.requests.size(); }), 1);
        // What the socket buffers on the way can hold, far below what a reader without a bound takes.
        constexpr qint64 kMostEverSent = 8 << 20;
        const qint64 sent = relay.read([](VersionServer& s) { return s.bytesSent; });
        QVERIFY2(sent < kMostEverSent, qPrintable(QStringLiteral("%1 bytes sent").arg(sent)));
    }

    // Lower load wins whatever the answer order, and equal loads go to the first answer. A failure
    // counts as 100, so a relay reporting 120 loses to an unreachable or trickling one. When both
    // fail, the first failure wins: a refused connection at host 9 beats a silent relay.
    void bestRelay_data() {
        QTest::addColumn<QString>("hostA");
        QTest::addColumn<Status>("statusA");
        QTest::addColumn<QString>("hostB");
        QTest::addColumn<Status>("statusB");
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("expected"); // "A" or "B"

        const QString r1 = s_relay1.toString(), r2 = s_relay2.toString();
        // The region in the name picks the expected port: USA maps to 8445, any other name to 8443
        // (see the port line in bestRelay).
        const QString nl = QStringLiteral("🇳🇱 NETHERLANDS"), us = QStringLiteral("🇺🇸 USA");
        QTest::newRow("0.5 vs 0.3") << r1 << st(0.5) << r2 << st(0.3) << nl << "B";
        QTest::newRow("0.5 vs 0.3, lower answers last") << r1 << st(0.5) << r2 << st(0.3, 300) << nl << "B";
        QTest::newRow("0.3 vs 0.5, lower answers last") << r1 << st(0.3, 300) << r2 << st(0.5) << us << "A";
        QTest::newRow("equal loads: first answer wins (B)")
            << r1 << st(0.4, 300) << r2 << st(0.4) << nl << "B";
        QTest::newRow("equal loads: first answer wins (A)")
            << r1 << st(0.4) << r2 << st(0.4, 300) << nl << "A";
        QTest::newRow("120 vs unreachable") << r1 << st(120) << s_nobody << st(0) << nl << "B";
        QTest::newRow("both unreachable: first failure wins (B)")
            << r1 << st(0, 0, Mode::Blackhole) << s_nobody << st(0) << nl << "B";
        QTest::newRow("both unreachable: first failure wins (A)")
            << s_nobody << st(0) << r2 << st(0, 0, Mode::Blackhole) << us << "A";
        QTest::newRow("missing idle counts as 100")
            << r1 << st(0.1, 0, Mode::MissingIdle) << r2 << st(50) << nl << "B";
        QTest::newRow("HTTP 500 with a valid body")
            << r1 << st(0.1, 0, Mode::ServerError) << r2 << st(0.5) << nl << "A";
        QTest::newRow("oversized body counts as 100")
            << r1 << st(0.1, 0, Mode::HugeBody) << r2 << st(50) << nl << "B";
        QTest::newRow("trickling relay fails, beats 120")
            << r1 << st(0.1, 0, Mode::TrickleBody) << r2 << st(120) << nl << "A";
    }
    void bestRelay() {
        QFETCH(QString, hostA);
        QFETCH(Status, statusA);
        QFETCH(QString, hostB);
        QFETCH(Status, statusB);
        QFETCH(QString, serverName);
        QFETCH(QString, expected);
        // No fixture relay exists at host 9, so there is nothing to configure for it.
        if (hostA != s_nobody)
            m_fixture.setStatus(QHostAddress(hostA), statusA);
        if (hostB != s_nobody)
            m_fixture.setStatus(QHostAddress(hostB), statusB);
        auto service = serviceOn(hostA, hostB);
        // For example, the row "0.3 vs 0.5, lower answers last" uses the USA name and expects
        // hostA + ":8445".
        const QString port =
            serverName.contains(QLatin1String("USA")) ? QStringLiteral(":8445") : QStringLiteral(":8443");
        // The expected address is built only from the chosen host and the region's port, so the
        // model's own address must not appear in a known region's result.
        const ServerModel server = namedServer(serverName, QStringLiteral("192.0.2.1:1"));

        const QString address = QCoro::waitFor(service->bestRelayAddress(server));
        QCOMPARE(address, (expected == QLatin1String("A") ? hostA : hostB) + port);
    }

    // A name without a known region comes back with its own address, and no status request reaches
    // either relay on any status port.
    void serverWithoutRegionIsNotProbed() {
        auto service = serviceOn(s_relay1.toString(), s_relay2.toString());
        const ServerModel server = namedServer(QStringLiteral("🇩🇪 GERMANY"), QStringLiteral("10.1.1.1:443"));
        QCOMPARE(QCoro::waitFor(service->bestRelayAddress(server)), QStringLiteral("10.1.1.1:443"));
        for (quint16 port : RelayFixture::kStatusPorts) {
            QCOMPARE(m_fixture.requestCount(s_relay1, port), 0);
            QCOMPARE(m_fixture.requestCount(s_relay2, port), 0);
        }
    }

    // An empty list gives no server; with no known region among the candidates, the first comes
    // back with its id, ping 42 and raw JSON.
    void bestServerWithoutCandidates() {
        auto service = serviceOn(s_relay1.toString(), s_relay2.toString());
        QVERIFY(!QCoro::waitFor(service->bestServer({})));

        const ServerModel first =
            namedServer(QStringLiteral("🇩🇪 GERMANY"), QStringLiteral("10.1.1.1:443"), 42);
        const auto best = QCoro::waitFor(service->bestServer(
            {first, namedServer(QStringLiteral("🇫🇷 FRANCE"), QStringLiteral("10.2.2.2:443"))}));
        QVERIFY(best);
        QCOMPARE(best->id(), first.id());
        QCOMPARE(*best, first); // ping 42 kept
        QCOMPARE(best->rawJSON(), first.rawJSON());
    }

    // Pair 8480 is worth its better relay, 0.5, and pair 8481 is worth 0.2, so the 8481 server
    // wins with relay 1 at :8445. The delays show answer order plays no part. The result keeps the
    // id, name and toJson of servers[1], but drops its ping 37 and raw JSON.
    void bestServerIsTheLeastLoadedPair() {
        auto service = serviceOn(s_relay1.toString(), s_relay2.toString());
        m_fixture.setStatus(s_relay1, 8480, st(0.6));
        m_fixture.setStatus(s_relay2, 8480, st(0.5, 100));
        m_fixture.setStatus(s_relay1, 8481, st(0.2, 200));
        m_fixture.setStatus(s_relay2, 8481, st(0.9));
        QList<ServerModel> servers = QCoro::waitFor(service->fetchServers());
        servers[1].setPing(37);
        servers[1].setRawJSON(QStringLiteral("{}"));

        const auto best = QCoro::waitFor(service->bestServer(servers));
        QVERIFY(best);
        QCOMPARE(best->id(), servers[1].id());
        QCOMPARE(best->name(), servers[1].name());
        QCOMPARE(best->relayAddress(), s_relay1.toString() + ":8445");
        QCOMPARE(best->ping(), 0);
        QVERIFY(!best->isAuto());
        QVERIFY(best->rawJSON().isEmpty());
        QCOMPARE(best->toJson(), servers[1].toJson());
    }

    // Three probes take 1000 ms and one never answers, so only concurrent probing can reach four
    // requests in flight. Pair 8480 is worth min(100, 0.7) = 0.7 and pair 8481 min(0.6, 0.8) =
    // 0.6, giving relay 1 at :8445.
    void probesOfOneChoiceRunTogether() {
        // One relay never answers; the others take long enough that sequential probes could never overlap.
        auto service = serviceOn(s_relay1.toString(), s_relay2.toString());
        m_fixture.setStatus(s_relay1, 8480, st(0.1, 0, Mode::Blackhole));
        m_fixture.setStatus(s_relay2, 8480, st(0.7, 1000));
        m_fixture.setStatus(s_relay1, 8481, st(0.6, 1000));
        m_fixture.setStatus(s_relay2, 8481, st(0.8, 1000));
        const auto best = QCoro::waitFor(service->bestServer(QCoro::waitFor(service->fetchServers())));
        QVERIFY(best);
        QCOMPARE(best->relayAddress(), s_relay1.toString() + ":8445");
        QCOMPARE(m_fixture.maxConcurrentRequests(), 4);
    }

    // Relay A gets 0.9 on every port and relay B gets 0.2 on port 8481, so both the single-server
    // choice and the pair choice land on B.
    void fixtureProgramServesTheDemoRelays() {
        QProcess fixture;
        fixture.setProgram(qEnvironmentVariable("BRASKVPN_BINARY_DIR") +
                           QStringLiteral("/tools/relay-fixture"));
        fixture.setArguments({s_programRelayA, s_programRelayB, QStringLiteral("--load"),
                              s_programRelayA + "=0.9", QStringLiteral("--load"),
                              s_programRelayB + ":8481=0.2"});
        fixture.start();
        QVERIFY2(fixture.waitForStarted(), qPrintable(fixture.errorString()));
        // Declared only after a successful start; on any exit, including a failed check's early
        // return, the program is killed and reaped.
        const auto stop = qScopeGuard([&] {
            fixture.kill();
            fixture.waitForFinished();
        });
        QByteArray banner;
        // Output may arrive in pieces, so it is gathered until a newline appears or ten seconds
        // pass without output; stderr is shown if the line does not start with "ready".
        while (!banner.contains('\n') && fixture.waitForReadyRead(10000))
            banner += fixture.readAllStandardOutput();
        QVERIFY2(banner.startsWith("ready"), fixture.readAllStandardError().constData());

        auto service = serviceOn(s_programRelayA, s_programRelayB);
        const QList<ServerModel> servers = QCoro::waitFor(service->fetchServers());
        QCOMPARE(QCoro::waitFor(service->bestRelayAddress(servers[0])), s_programRelayB + ":8443");
        QCOMPARE(QCoro::waitFor(service->bestServer(servers))->relayAddress(), s_programRelayB + ":8445");
    }
};

// Uses QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestRelayChoice)
#include "tst_relay_choice.moc"
