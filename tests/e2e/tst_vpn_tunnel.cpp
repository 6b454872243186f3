// The VPN controller end to end: the real VPN service and tunnel extension processes, under a
// temporary root. Relay host addresses of this file: 127.0.33.x (no traffic goes there).
#include "TestRoot.h"
#include "TunnelTestSupport.h"
#include "VpnProcesses.h"

#include "platform/AppGroupContainer.h"
#include "platform/Clock.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/vpn/VPNService.h"
#include "platform/vpn/VPNSystem.h"
#include "services/VPNManager.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>

using platform::vpn::VPNStatus;
using namespace TunnelTestSupport;

namespace {
// The first relay host; serverSwitchReportsTheAppsIndex lists it with kHostB in the servers file
// and connects to kHostB.
const QString kHostA = QStringLiteral("127.0.33.1");
const QString kHostB = QStringLiteral("127.0.33.2");
// Bounds each wait for a status, a process or a log line; the crash-loop test waits longer.
constexpr int kTimeoutMs = 15000;

double sharedDouble(const QString& key) {
    return platform::UserDefaults::suite(platform::kAppGroup)->doubleForKey(key);
}

// Yields 0 when no tunnel or more than one matches, so a QVERIFY on the result catches both cases
// before the pid is signalled.
pid_t onlyTunnel(const QString& root) {
    const QList<pid_t> pids = VpnProcesses::find(root, QStringLiteral("braskvpn-tunnel"));
    return pids.size() == 1 ? pids.first() : 0;
}

// Converts each emission's first argument, in emission order; every call rereads the spy, so it
// sees the emissions received so far.
QList<VPNStatus> statuses(const QSignalSpy& spy) {
    QList<VPNStatus> list;
    for (const QList<QVariant>& arguments : spy)
        list.append(arguments.at(0).value<VPNStatus>());
    return list;
}
} // namespace

// Each slot runs under its own TestRoot, and a VpnProcessGuard built on that root's path.
class TestVpnTunnel : public QObject {
    Q_OBJECT

    static void startUp(VPNManager& vpn) {
        QSignalSpy finished(&vpn, &VPNManager::startupFinished);
        QVERIFY(finished.wait(kTimeoutMs));
    }

    // The connect coroutine can finish before the status reaches Connected, so the status is
    // polled separately once no error was reported.
    static void connectAndWait(VPNManager& vpn, const ServerModel& server) {
        QCoro::waitFor(vpn.connect(server));
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Connected, kTimeoutMs);
    }

private slots:
    // Clearing the recorded system log lines lets the crash-loop test compare the whole log
    // against one expected line.
    void init() {
        platform::vpn::VPNSystem::instance().resetForTesting();
        platform::vpn::VPNSystem::instance().setTraceForTesting({});
        platform::SystemLog::clearRecordedLines();
    }

    void connectDisconnectAndRestartWhileConnected() {
        TestRoot root;
        VpnProcessGuard processes(root.path());
        auto vpn = std::make_unique<VPNManager>();
        startUp(*vpn);
        QVERIFY2(!vpn->hasLastErrorMessage(), qPrintable(vpn->lastErrorMessageText()));

        // First launch: the profile is created and saved, without on-demand.
        const auto created = storedAppProfile();
        QVERIFY(created);
        QCOMPARE(created->value("onDemandRules").toArray().size(), 0);
        QCOMPARE(created->value("onDemandEnabled").toBool(), false);
        QCOMPARE(created->value("enabled").toBool(), true);
        QCOMPARE(created->value("localizedDescription").toString(), QStringLiteral("BraskVPN"));
        const QJsonObject protocol = created->value("protocolConfiguration").toObject();
        QCOMPARE(protocol.value("serverAddress").toString(), QStringLiteral("BraskVPN"));
        QCOMPARE(protocol.value("providerConfiguration").toObject(),
                 (QJsonObject{{"appGroup", platform::kAppGroup}, {"configFilename", "config.json"}}));

        // The spy starts before the connect so that it records Connecting as well as Connected.
        QSignalSpy spy(vpn.get(), &VPNManager::statusChanged);
        // The heartbeat check allows one second before this instant: with before at 1000.4, a
        // timestamp of 999.5 still passes.
        const double before = platform::Clock::current().nowSeconds();
        connectAndWait(*vpn, server(QStringLiteral("🇳🇱 NETHERLANDS"), kHostA + QStringLiteral(":8443")));
        QVERIFY(statuses(spy).contains(VPNStatus::Connecting));
        QVERIFY(statuses(spy).indexOf(VPNStatus::Connecting) < statuses(spy).indexOf(VPNStatus::Connected));

        // Heartbeat fresh; the profile carries exactly one on-demand connect rule, on.
        QTRY_VERIFY(sharedDouble(QStringLiteral("tunnelActiveTimestamp")) >= before - 1);
        // The heartbeat must also be less than a minute old now, not just newer than the connect.
        QVERIFY(platform::Clock::current().nowSeconds() -
                    sharedDouble(QStringLiteral("tunnelActiveTimestamp")) <
                60);
        const auto connected = storedAppProfile();
        QCOMPARE(connected->value("identifier"), created->value("identifier"));
        QCOMPARE(connected->value("onDemandRules").toArray(),
                 (QJsonArray{QJsonObject{{"action", "connect"}, {"interfaceTypeMatch", 0}}}));
        QCOMPARE(connected->value("onDemandEnabled").toBool(), true);

        // The app goes away while connected; the tunnel does not. A new launch finds it up and does
        // not save the profile it finds.
        const pid_t tunnel = onlyTunnel(root.path());
        QVERIFY(tunnel);
        // Destroying the manager and resetting the system stands for the app quitting and
        // relaunching; the tunnel process keeps running.
        vpn.reset();
        platform::vpn::VPNSystem::instance().resetForTesting();
        // Taken before the relaunch, so the comparison below shows that the new launch saved no
        // profile.
        const auto storedBefore = storedProfiles();
        vpn = std::make_unique<VPNManager>();
        startUp(*vpn);
        QCOMPARE(vpn->status(), VPNStatus::Connected);
        QCOMPARE(onlyTunnel(root.path()), tunnel);
        QCOMPARE(storedProfiles(), storedBefore);

        // Disconnect: on-demand is saved off, and only then is the stop sent.
        QStringList trace;
        std::optional<bool> onDemandAtStop;
        // The hook runs on each traced event; at "send stop" it reads the stored profile,
        // capturing on-demand as it was when the stop went out.
        platform::vpn::VPNSystem::instance().setTraceForTesting([&](const QString& event) {
            trace << event;
            if (event == QLatin1String("send stop"))
                onDemandAtStop = storedAppProfile()->value("onDemandEnabled").toBool();
        });
        vpn->disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(vpn->status(), VPNStatus::Disconnected, kTimeoutMs);
        // Only the first three events are pinned: save sent, its reply, then the stop, in that
        // order.
        QCOMPARE(trace.mid(0, 3), (QStringList{"send save", "reply save", "send stop"}));
        QCOMPARE(onDemandAtStop, std::optional<bool>(false));
        QVERIFY(!vpn->hasLastErrorMessage());
        QCOMPARE(vpn->consecutiveFailures(), 0);
        QTRY_COMPARE(VpnProcesses::find(root.path(), QStringLiteral("braskvpn-tunnel")).size(), 0);
        // The heartbeat key reads 0 once the tunnel is down.
        QCOMPARE(sharedDouble(QStringLiteral("tunnelActiveTimestamp")), 0.0);
    }

    void onDemandRestartsADroppedTunnel() {
        TestRoot root;
        VpnProcessGuard processes(root.path());
        VPNManager vpn;
        startUp(vpn);
        connectAndWait(vpn, server(QStringLiteral("🇳🇱 NETHERLANDS"), kHostA + QStringLiteral(":8443")));
        const pid_t first = onlyTunnel(root.path());
        QVERIFY(first);

        // The spy is created before the signal, so the list holds only the drop and the restart
        // that follows it.
        QSignalSpy spy(&vpn, &VPNManager::statusChanged);
        QCOMPARE(::kill(first, SIGUSR1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(statuses(spy).contains(VPNStatus::Disconnected), kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Connected, kTimeoutMs);
        // Exactly these three statuses: the drop and one restart, with no extra transitions in
        // between.
        QCOMPARE(statuses(spy),
                 (QList<VPNStatus>{VPNStatus::Disconnected, VPNStatus::Connecting, VPNStatus::Connected}));
        // A different pid shows that on-demand started a new tunnel process.
        QVERIFY(onlyTunnel(root.path()) != first);
        QVERIFY(!vpn.hasLastErrorMessage());
    }

    void crashLoopIsStoppedByTheGuard_data() {
        // One row makes the tunnel crash through an environment switch; the other keeps it running
        // but passes an MTU of 0, which the row's name says the extension refuses.
        QTest::addColumn<bool>("crashAtStart");
        QTest::addColumn<int>("tunMTU");
        QTest::newRow("extension crashes at start") << true << 1400;
        QTest::newRow("extension refuses its configuration") << false << 0;
    }
    void crashLoopIsStoppedByTheGuard() {
        QFETCH(bool, crashAtStart);
        QFETCH(int, tunMTU);
        TestRoot root;
        VpnProcessGuard processes(root.path());
        // The service and the extensions it launches inherit this switch.
        if (crashAtStart)
            qputenv("BRASKVPN_TUNNEL_CRASH_ON_START", "1");
        // The guard removes the switch even when a QVERIFY returns early, so later tests do not
        // launch crashing tunnels.
        auto unsetSwitch = qScopeGuard([] { qunsetenv("BRASKVPN_TUNNEL_CRASH_ON_START"); });
        VPNManager vpn;
        startUp(vpn);
        ServerModel::Connection c =
            server(QStringLiteral("🇺🇸 USA"), kHostA + QStringLiteral(":8445")).connection();
        c.tunMTU = tunMTU;

        // Every start ends before the tunnel is up; on-demand starts it again until the guard stops it.
        QSignalSpy spy(&vpn, &VPNManager::statusChanged);
        QCoro::waitFor(vpn.connect(ServerModel(c)));
        // A longer timeout than kTimeoutMs, since three starts and the on-demand restart delays
        // between them come before the error.
        QTRY_COMPARE_WITH_TIMEOUT(vpn.lastErrorMessageText(),
                                  QStringLiteral("Connection failed. Please try again."), 30000);
        // The connect publishes the profile's status first (disconnected); then three starts, three drops.
        const QList<VPNStatus> seen = statuses(spy).mid(statuses(spy).indexOf(VPNStatus::Connecting));
        QCOMPARE(seen.count(VPNStatus::Connecting), 3);
        QCOMPARE(seen.count(VPNStatus::Disconnected), 3);
        QVERIFY(!statuses(spy).contains(VPNStatus::Connected));
        // The guard writes this line once, and nothing else is logged, because init cleared the
        // recorded lines.
        QCOMPARE(platform::SystemLog::recordedLines(),
                 QStringList{QStringLiteral("BraskVPN: Rapid reconnect loop detected, disabling On-Demand")});
        // Polled, since on-demand is saved off after the guard has logged the loop.
        QTRY_COMPARE(storedAppProfile()->value("onDemandEnabled").toBool(), false);
        QCOMPARE(vpn.status(), VPNStatus::Disconnected);
        // The loop is over: nothing is started again within twice the service's restart delay.
        spy.clear();
        // wait returns false when no status change arrives within the interval, which is what
        // proves the loop ended.
        QVERIFY(!spy.wait(2 * platform::vpn::VPNService::kOnDemandRestartDelayMs));
        QCOMPARE(VpnProcesses::find(root.path(), QStringLiteral("braskvpn-tunnel")).size(), 0);
    }

    void serverSwitchReportsTheAppsIndex() {
        TestRoot root;
        VpnProcessGuard processes(root.path());
        // The servers file lists both relay hosts; the switch moves the connection between its
        // entries.
        writeServersFile(serversFile(kHostA, kHostB));
        VPNManager vpn;
        startUp(vpn);
        connectAndWait(vpn, server(QStringLiteral("🇳🇱 NETHERLANDS"), kHostB + QStringLiteral(":8443")));
        auto defaults = platform::UserDefaults::suite(platform::kAppGroup);
        const pid_t tunnel = onlyTunnel(root.path());
        QVERIFY(tunnel); // kill(0, ...) would signal every process of ctest's group

        QSignalSpy spy(&vpn, &VPNManager::statusChanged);
        // SIGUSR2 makes the tunnel switch servers; the test waits for the switch timestamp to be
        // written rather than for a status change.
        QCOMPARE(::kill(tunnel, SIGUSR2), 0);
        QTRY_VERIFY_WITH_TIMEOUT(defaults->doubleForKey(QStringLiteral("lastServerChangeTimestamp")) > 0,
                                 kTimeoutMs);
        QCOMPARE(defaults->integerForKey(QStringLiteral("activeServerIndex")), 2); // the USA server
        // A switch shows as Reasserting then Connected, never as Disconnected.
        QTRY_COMPARE(statuses(spy), (QList<VPNStatus>{VPNStatus::Reasserting, VPNStatus::Connected}));
        const double first = defaults->doubleForKey(QStringLiteral("lastServerChangeTimestamp"));

        // A second switch must write a newer timestamp than the first, which tells it apart from
        // the earlier write.
        QCOMPARE(::kill(tunnel, SIGUSR2), 0);
        QTRY_VERIFY_WITH_TIMEOUT(defaults->doubleForKey(QStringLiteral("lastServerChangeTimestamp")) > first,
                                 kTimeoutMs);
        QCOMPARE(defaults->integerForKey(QStringLiteral("activeServerIndex")), 1); // wrapped to the first
        // The same pid shows that both switches happened inside the running tunnel, with no
        // restart.
        QCOMPARE(onlyTunnel(root.path()), tunnel);
    }
};

QTEST_GUILESS_MAIN(TestVpnTunnel)
#include "tst_vpn_tunnel.moc"
