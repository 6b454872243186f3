// Credit across a stop the app did not see: the real VPN service and tunnel extension, loopback relays
// on 127.87.x.y, and a clock that moves when told (started at the real time, because the extension
// stamps its heartbeat and its stop with the wall clock).
#include "HomeHarness.h"
#include "LoopbackBlock.h"
#include "RelayFixture.h"

#include "platform/AppGroupContainer.h"
#include "platform/AppLifecycle.h"
#include "platform/UserDefaults.h"
#include "platform/vpn/TunnelHeartbeat.h"
#include "platform/vpn/VPNSystem.h"

#include <QtTest>
#include <csignal>

using platform::vpn::VPNStatus;
namespace TunnelHeartbeat = platform::vpn::TunnelHeartbeat;

namespace {

constexpr int kTimeoutMs = 15000;
const QString kVpnd = QStringLiteral("braskvpn-vpnd");
const QString kTunnel = QStringLiteral("braskvpn-tunnel");

enum class Stop { ServiceTerminated, ServiceKilled, TunnelHungServiceTerminated };

struct Home : HomeHarness {
    RelayFixture relays;

    explicit Home(const LoopbackBlock& block) : HomeHarness(block.hostText(1), block.hostText(2)) {
        QString error;
        QVERIFY2(relays.addRelay(block.host(1), &error), qPrintable(error));
        QVERIFY2(relays.addRelay(block.host(2), &error), qPrintable(error));
    }

    // Started, with 3000 s of credit, and connected through the Auto entry.
    void startConnected() {
        start();
        QVERIFY(ready());
        time->setRemainingTime(3000);
        model->toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(model->isConnected(), kTimeoutMs);
        QVERIFY2(!vpn->hasLastErrorMessage(), qPrintable(vpn->lastErrorMessageText()));
    }

    // The app goes away the way a closed window does: it resigns active (which saves), then ends,
    // leaving the tunnel and the service running.
    void quitApp() {
        platform::AppLifecycle::shared().notifyWillResignActive();
        model.reset();
        vpn.reset();
        time.reset();
        platform::vpn::VPNSystem::instance().resetForTesting();
    }

    pid_t only(const QString& executable) const {
        const QList<pid_t> pids = VpnProcesses::find(root.path(), executable);
        return pids.size() == 1 ? pids.first() : 0;
    }
    bool allGone() const {
        return VpnProcesses::find(root.path(), kVpnd).isEmpty() &&
               VpnProcesses::find(root.path(), kTunnel).isEmpty();
    }
};

double shared(const QString& key) {
    return platform::UserDefaults::suite(platform::kAppGroup)->doubleForKey(key);
}

} // namespace

Q_DECLARE_METATYPE(Stop)

class TestStoppedTunnelCredit : public QObject {
    Q_OBJECT

private slots:
    // scripts/run stops the service when the app exits; the next launch, an hour later, charges only
    // the seconds the tunnel still ran after the app's last save.
    void nextLaunchChargesOnlyTheTimeTheTunnelRan_data() {
        QTest::addColumn<Stop>("stop");
        QTest::newRow("service terminated (scripts/run)") << Stop::ServiceTerminated;
        QTest::newRow("service killed") << Stop::ServiceKilled;
        QTest::newRow("tunnel hung, service terminated") << Stop::TunnelHungServiceTerminated;
    }
    void nextLaunchChargesOnlyTheTimeTheTunnelRan() {
        QFETCH(Stop, stop);
        LoopbackBlock block(87);
        Home home(block);
        home.startConnected();
        if (QTest::currentTestFailed())
            return;
        home.quitApp();
        QVERIFY(platform::UserDefaults::standard().boolForKey(TimeManager::kVpnWasConnectedKey));
        const double saved = home.storedCredit();
        const double savedAt = home.clock->nowSeconds();

        const pid_t service = home.only(kVpnd);
        const pid_t tunnel = home.only(kTunnel);
        QVERIFY(service && tunnel);
        switch (stop) {
        case Stop::ServiceTerminated: ::kill(service, SIGTERM); break;
        case Stop::ServiceKilled: ::kill(service, SIGKILL); break;
        case Stop::TunnelHungServiceTerminated:
            // The tunnel ignores the stop; the service kills it after its grace time.
            ::kill(tunnel, SIGSTOP);
            ::kill(service, SIGTERM);
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(home.allGone(), kTimeoutMs);
        // Whatever stopped it left the stop behind.
        QCOMPARE(shared(TimeManager::kTunnelHeartbeatKey), 0.0);
        const double stoppedAt = shared(TunnelHeartbeat::kStoppedKey);
        QVERIFY(stoppedAt >= savedAt);

        home.clock->advanceSeconds(3600);
        TimeManager relaunched;
        const double ran = stoppedAt - savedAt;
        QVERIFY2(ran < 60, qPrintable(QString::number(ran)));
        QCOMPARE(relaunched.remainingTime(), saved - ran);
    }

    // A reward earned while the window is unfocused and the tunnel up: the time away is charged before
    // the credit is added and saved as of now, and the return charges only what comes after.
    void rewardWhileUnfocusedChargesTheTimeAwayFirst() {
        LoopbackBlock block(87);
        Home home(block);
        home.startConnected();
        if (QTest::currentTestFailed())
            return;
        platform::AppLifecycle::shared().notifyWillResignActive();
        const double saved = home.storedCredit();

        home.clock->advanceSeconds(600);
        home.time->addEarnedCredit(1800);
        QCOMPARE(home.time->remainingTime(), saved - 600 + 1800);
        QCOMPARE(home.storedCredit(), saved - 600 + 1800);

        home.clock->advanceSeconds(100);
        platform::AppLifecycle::shared().notifyDidBecomeActive();
        QCOMPARE(home.time->remainingTime(), saved - 700 + 1800);

        // In focus, the countdown is charging: a reward adds to the live credit.
        const double live = home.time->remainingTime();
        home.time->addEarnedCredit(1800);
        QCOMPARE(home.time->remainingTime(), live + 1800);
        QCOMPARE(home.model->isConnected(), true);
    }
};

QTEST_MAIN(TestStoppedTunnelCredit)
#include "tst_stopped_tunnel_credit.moc"
