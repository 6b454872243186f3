// The reconnect-loop guard of the VPN controller, with an injected clock. Status changes are fed in at
// the VPN system's notification seam; the profile saves go to the real VPN service.
#include "TestRoot.h"
#include "TunnelTestSupport.h"
#include "VpnProcesses.h"

#include "platform/AppGroupContainer.h"
#include "platform/Clock.h"
#include "platform/SystemLog.h"
#include "platform/vpn/VPNSystem.h"
#include "services/VPNManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using platform::vpn::VPNStatus;

namespace {
// The exact line the guard writes to the system log; the check below expects `fires` copies of it,
// so any change in its wording fails every row that fires.
const QString kGuardLine = QStringLiteral("BraskVPN: Rapid reconnect loop detected, disabling On-Demand");
// Statuses are injected under this identifier, so it must match the "identifier" of the profile in
// connectedStore for the manager to see them.
const QString kIdentifier = QStringLiteral("3f1c1f36-6a43-4f0e-9d59-0f4a4c1e0a11");

// Our profile as a previous connect left it: one connect rule, on-demand on.
QByteArray connectedStore() {
    const QJsonObject profile{
        {"identifier", kIdentifier},
        {"localizedDescription", "BraskVPN"},
        {"enabled", true},
        {"onDemandEnabled", true},
        {"onDemandRules", QJsonArray{QJsonObject{{"action", "connect"}, {"interfaceTypeMatch", 0}}}},
        {"protocolConfiguration",
         QJsonObject{{"type", "tunnelProvider"},
                     {"serverAddress", "BraskVPN"},
                     {"providerBundleIdentifier", platform::kTunnelBundleId},
                     {"providerConfiguration",
                      QJsonObject{{"appGroup", platform::kAppGroup}, {"configFilename", "config.json"}}}}}};
    // The store holds one "profiles" array with our single profile; writeStore puts it in place
    // before VPNManager starts, so start-up finds on-demand already on.
    return QJsonDocument(QJsonObject{{"profiles", QJsonArray{profile}}}).toJson();
}
} // namespace

// Each row replays a timed list of status changes and then checks the guard's log lines, the error
// text, the failure count and on-demand, both in memory and as saved.
class TestReconnectGuard : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The VPN system is a process-wide singleton, and log lines are recorded globally, so both
        // are reset before each row to keep earlier rows' statuses and guard lines out.
        platform::vpn::VPNSystem::instance().resetForTesting();
        platform::SystemLog::clearRecordedLines();
    }
    // The manual clock is installed per row; removing it afterwards leaves later tests on the real
    // clock.
    void cleanup() { platform::Clock::install(nullptr); }

    void guardTable_data() {
        QTest::addColumn<QStringList>("events"); // kind@seconds: drop, user (disconnect), up, reassert
        QTest::addColumn<int>("fires");
        QTest::addColumn<qint64>("countAfter");
        QTest::addColumn<bool>("onDemandAfter");

        // Per these rows a drop counts when it follows the last one by under 30 s, and the third
        // such drop fires the guard, turns on-demand off and leaves the count at 0; a gap of
        // exactly 30 s restarts the count at 1.
        QTest::newRow("three drops, gaps under 30 s")
            << QStringList{"drop@0", "drop@20", "drop@45"} << 1 << qint64(0) << false;
        QTest::newRow("gap of exactly 30 s restarts the count")
            << QStringList{"drop@0", "drop@30"} << 0 << qint64(1) << true;
        QTest::newRow("just under 30 s each")
            << QStringList{"drop@0", "drop@29.999", "drop@59.998"} << 1 << qint64(0) << false;
        QTest::newRow("after the guard a quick drop counts 1")
            << QStringList{"drop@0", "drop@20", "drop@45", "drop@50"} << 1 << qint64(1) << false;
        QTest::newRow("user disconnect neither counts nor resets")
            << QStringList{"drop@0", "drop@10", "user@15", "drop@20"} << 1 << qint64(0) << false;
        QTest::newRow("connected resets")
            << QStringList{"drop@0", "drop@10", "up@15", "drop@20"} << 0 << qint64(1) << true;
        QTest::newRow("reasserting does not reset")
            << QStringList{"drop@0", "reassert@5", "drop@10", "drop@15"} << 1 << qint64(0) << false;
    }
    void guardTable() {
        QFETCH(QStringList, events);
        QFETCH(int, fires);
        QFETCH(qint64, countAfter);
        QFETCH(bool, onDemandAfter);
        TestRoot root;
        VpnProcessGuard processes(root.path());
        TunnelTestSupport::writeStore(connectedStore());
        auto clock = std::make_shared<platform::ManualClock>();
        // Taken before install so every event time is start plus an offset and the clock moves
        // only when the loop sets it.
        const QDateTime start = clock->now();
        platform::Clock::install(clock);

        VPNManager vpn;
        QSignalSpy started(&vpn, &VPNManager::startupFinished);
        QVERIFY(started.wait(15000));
        // The checks below read on-demand through manager(), so it must exist once start-up has
        // finished.
        QVERIFY(vpn.manager());
        auto& system = platform::vpn::VPNSystem::instance();
        auto set = [&](VPNStatus status) { system.injectStatusForTesting(kIdentifier, status); };
        bool userDisconnected = false;

        for (const QString& event : std::as_const(events)) {
            const QString kind = event.section(QLatin1Char('@'), 0, 0);
            // The offset becomes milliseconds: "drop@20" gives start plus 20000 ms, and qRound64
            // keeps 29.999 at 29999 rather than truncating.
            clock->set(start.addMSecs(qRound64(event.section(QLatin1Char('@'), 1).toDouble() * 1000)));
            // A drop is a start attempt that ends Disconnected without ever reaching Connected.
            if (kind == QLatin1String("drop")) {
                set(VPNStatus::Connecting);
                set(VPNStatus::Disconnected);
            } else if (kind == QLatin1String("user")) {
                set(VPNStatus::Connecting); // the user gives up on a start that is taking its time
                // Called while the start is still Connecting; from here on the expected on-demand
                // state is off whatever the guard does.
                vpn.disconnect();
                userDisconnected = true;
                set(VPNStatus::Disconnecting);
                set(VPNStatus::Disconnected);
                // Once the Disconnected status has come in, the user-initiated flag is expected to
                // be clear again.
                QVERIFY(!vpn.userInitiatedDisconnect());
            } else if (kind == QLatin1String("up")) {
                set(VPNStatus::Connected);
            } else if (kind == QLatin1String("reassert")) {
                set(VPNStatus::Reasserting);
            }
        }

        // QStringList(fires, kGuardLine) holds `fires` copies, so 0 expects no guard line at all
        // and 1 expects exactly one.
        QCOMPARE(platform::SystemLog::recordedLines(), QStringList(fires, kGuardLine).toList());
        QCOMPARE(vpn.lastErrorMessageText(),
                 fires ? QStringLiteral("Connection failed. Please try again.") : QString());
        QCOMPARE(vpn.consecutiveFailures(), countAfter);
        QCOMPARE(vpn.manager()->isOnDemandEnabled(), onDemandAfter && !userDisconnected);
        // What the guard turned off is saved for the service, which restarts on demand only while it is on.
        QTRY_COMPARE(TunnelTestSupport::storedAppProfile()->value("onDemandEnabled").toBool(),
                     onDemandAfter && !userDisconnected);
    }
};

// Runs without a GUI application object, since the test only drives the manager and its signals.
QTEST_GUILESS_MAIN(TestReconnectGuard)
#include "tst_reconnect_guard.moc"
