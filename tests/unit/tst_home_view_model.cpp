/*
 * Tests HomeViewModel through HomeHarness. The harness exposes a settable clock, the time-credit
 * store, the VPN object and home.timer(name), which gives null when the model has no such timer.
 * The static helpers formatDuration and probeTarget are checked with data tables. The other tests
 * feed VPN statuses and app lifecycle notifications, then check the connected and connecting
 * flags, which timers exist, the start date and was-connected flag persisted in UserDefaults, and
 * the remaining credit. Server-switch tests write the shared app-group defaults and check which
 * server gets selected. The last test checks that the server list model tracks latency results
 * without removing or resetting rows.
 */
#include "HomeHarness.h"
#include "platform/AppGroupContainer.h"
#include "platform/AppLifecycle.h"
#include "platform/Feedback.h"
#include "platform/UserDefaults.h"

#include <QTimer>
#include <QtTest>

using platform::vpn::VPNStatus;

namespace {

// The UserDefaults keys the model persists to; the tests read them directly to see what was saved.
const QString kWasConnected = QStringLiteral("vpn_was_connected");
const QString kStartDate = QStringLiteral("vpn_connection_start_date");

// Nothing answers on the relay hosts (127.0.51.x) and no tunnel runs: statuses are handed to the model
// directly once the start-up is over.
struct Home : HomeHarness {
    Home() : HomeHarness(QStringLiteral("127.0.51.1"), QStringLiteral("127.0.51.2")) { start(); }
    // Runs what the model queued (timer ticks, status deliveries).
    static void drain() { QCoreApplication::processEvents(); }
};

// Returns false when no timeout arrives within 3 s. The spy is attached before waiting, and
// QSignalSpy::wait runs the event loop, so the timer can fire meanwhile.
bool waitForTimeout(QTimer* timer) {
    QSignalSpy spy(timer, &QTimer::timeout);
    return spy.wait(3000);
}

} // namespace

class TestHomeViewModel : public QObject {
    Q_OBJECT
private slots:
    void formattedDuration_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("00:00:00");
        // The fraction is truncated: 3725.9 s is 1 h, 2 min and 5.9 s, shown as 01:02:05.
        QTest::newRow("fraction cut toward zero") << 3725.9 << QStringLiteral("01:02:05");
        QTest::newRow("last second of an hour") << 3599.999 << QStringLiteral("00:59:59");
        // The hours field is not capped at two digits: 360000 s is exactly 100 h.
        QTest::newRow("hours have no limit") << 360000.0 << QStringLiteral("100:00:00");
    }
    void formattedDuration() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(HomeViewModel::formatDuration(seconds), text);
    }

    void probeTarget_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("probed");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host and port") << "10.0.0.1:8443" << true << "10.0.0.1" << 8443;
        QTest::newRow("empty pieces dropped") << "10.0.0.1::8443" << true << "10.0.0.1" << 8443;
        QTest::newRow("plus sign") << "h:+80" << true << "h" << 80;
        QTest::newRow("minus zero reads as 0") << "h:-0" << true << "h" << 0;
        // Port 0 passes parsing; the probe itself later answers 999 for it.
        QTest::newRow("port 0 is probed (answers 999)") << "h:0" << true << "h" << 0;
        QTest::newRow("highest port") << "h:65535" << true << "h" << 65535;
        QTest::newRow("no port") << "h" << false << "" << 0;
        QTest::newRow("empty port") << "h:" << false << "" << 0;
        QTest::newRow("non-numeric port") << "h:https" << false << "" << 0;
        QTest::newRow("space in port") << "h: 80" << false << "" << 0;
        QTest::newRow("sign alone") << "h:-" << false << "" << 0;
        QTest::newRow("negative port") << "h:-1" << false << "" << 0;
        QTest::newRow("port above 65535") << "h:65536" << false << "" << 0;
        // A port far past any integer width is rejected rather than wrapped into range.
        QTest::newRow("huge port") << "h:99999999999999999999" << false << "" << 0;
        QTest::newRow("more than one colon") << "fe80::1:443" << false << "" << 0;
        QTest::newRow("bracketed IPv6") << "[::1]:443" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
    }
    void probeTarget() {
        QFETCH(QString, address);
        QFETCH(bool, probed);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto target = HomeViewModel::probeTarget(address);
        QCOMPARE(target.has_value(), probed);
        if (probed) {
            QCOMPARE(target->first, host);
            // The port is converted to int to match the int column.
            QCOMPARE(int(target->second), port);
        }
    }

    // The status table, walked in the order a connection goes through it.
    void statusDrivesFlagsTimersAndKeys() {
        Home home;
        QVERIFY(home.ready());
        auto& defaults = platform::UserDefaults::standard();

        // The first Connected starts all three timers and takes the clock's current time as the
        // start.
        home.model->handleVPNStatus(VPNStatus::Connected);
        QVERIFY(home.model->isConnected() && !home.model->isConnecting());
        QVERIFY(home.timer("durationTimer") && home.timer("countdownTimer") &&
                home.timer("serverChangeTimer"));
        const QDateTime start = home.clock->now();
        QCOMPARE(home.model->connectionStartDate(), start);
        // The start is stored as seconds since the epoch, so milliseconds are divided by 1000.
        QCOMPARE(defaults.doubleForKey(kStartDate), start.toMSecsSinceEpoch() / 1000.0);
        QVERIFY(defaults.boolForKey(kWasConnected));

        // A repeated connected keeps the start and restarts the countdown and the monitor.
        home.clock->advanceSeconds(10);
        // The pointers are kept so the next Connected can be told to keep one timer and replace
        // the other two.
        QTimer* duration = home.timer("durationTimer");
        QTimer* countdown = home.timer("countdownTimer");
        QTimer* monitor = home.timer("serverChangeTimer");
        home.model->handleVPNStatus(VPNStatus::Connected);
        QCOMPARE(home.model->connectionStartDate(), start);
        QCOMPARE(home.timer("durationTimer"), duration);
        QVERIFY(home.timer("countdownTimer") != countdown);
        QVERIFY(home.timer("serverChangeTimer") != monitor);

        // Connecting while a start is recorded, and reasserting, change nothing.
        home.model->handleVPNStatus(VPNStatus::Connecting);
        // Neither Connecting with a start recorded nor Reasserting changes the flags.
        home.model->handleVPNStatus(VPNStatus::Reasserting);
        QVERIFY(home.model->isConnected() && !home.model->isConnecting());

        // Disconnecting drops the flags and the monitor at once; the countdown runs on.
        home.model->handleVPNStatus(VPNStatus::Disconnecting);
        QVERIFY(!home.model->isConnected() && !home.model->isConnecting());
        QVERIFY(!home.timer("serverChangeTimer"));
        QVERIFY(home.timer("countdownTimer") && home.timer("durationTimer"));
        // Credit before one tick. After the timeout and the drain that runs the model's queued
        // handling, exactly 1 s must be gone.
        const double credit = home.time->remainingTime();
        QVERIFY(waitForTimeout(home.timer("countdownTimer")));
        Home::drain();
        QCOMPARE(home.time->remainingTime(), credit - 1);

        // Disconnected removes the remaining timers, zeroes the duration and clears the start and
        // the was-connected flag. The stored credit keeps the second spent while disconnecting.
        home.model->handleVPNStatus(VPNStatus::Disconnected);
        QVERIFY(!home.timer("durationTimer") && !home.timer("countdownTimer"));
        QCOMPARE(home.model->connectionDuration(), 0.0);
        QVERIFY(!home.model->connectionStartDate());
        QVERIFY(!defaults.boolForKey(kWasConnected));
        QCOMPARE(home.storedCredit(), credit - 1);

        // With no start recorded, Connecting now raises isConnecting, unlike the same status
        // earlier while a start was kept.
        home.model->handleVPNStatus(VPNStatus::Connecting);
        QVERIFY(!home.model->isConnected() && home.model->isConnecting());
    }

    // A tick already queued when the countdown is stopped or restarted must not spend credit.
    void queuedCountdownTickSpendsNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("spent");
        // Baseline: with no action, the tick charges 1 s of the 100.
        QTest::newRow("none (the tick counts)") << "none" << 1.0;
        QTest::newRow("disconnected") << "disconnected" << 0.0;
        QTest::newRow("connected again") << "connected" << 0.0;
        QTest::newRow("resign active") << "resign" << 0.0;
    }
    void queuedCountdownTickSpendsNothing() {
        QFETCH(QString, action);
        QFETCH(double, spent);
        Home home;
        QVERIFY(home.ready());
        home.model->handleVPNStatus(VPNStatus::Connected);
        home.time->setRemainingTime(100);
        // The pointer is taken after Connected, so it is the countdown that the action below stops
        // or replaces.
        QTimer* countdown = home.timer("countdownTimer");
        // Connected after the model's own handler, so the tick is queued before the action runs.
        connect(countdown, &QTimer::timeout, home.model.get(), [&] {
            // Each action runs inside the same timeout emission, so it stops or replaces the
            // countdown whose tick is already queued.
            if (action == QLatin1String("disconnected"))
                home.model->handleVPNStatus(VPNStatus::Disconnected);
            else if (action == QLatin1String("connected"))
                home.model->handleVPNStatus(VPNStatus::Connected);
            else if (action == QLatin1String("resign"))
                home.model->appWillResignActive();
        });
        QVERIFY(waitForTimeout(countdown));
        Home::drain();
        // A spend of 0 shows that the stale tick was dropped.
        QCOMPARE(home.time->remainingTime(), 100 - spent);
    }

    // Each credit is at most one tick, so the first tick runs it out.
    void creditRunningOutDisconnectsOnce_data() {
        QTest::addColumn<double>("credit");
        QTest::newRow("one second left") << 1.0;
        QTest::newRow("a fraction left") << 0.4;
        QTest::newRow("already empty") << 0.0;
    }
    void creditRunningOutDisconnectsOnce() {
        QFETCH(double, credit);
        Home home;
        QVERIFY(home.ready());
        // Credit is set before Connected, so the very first countdown tick finds it short.
        home.time->setRemainingTime(credit);
        home.model->handleVPNStatus(VPNStatus::Connected);
        QVERIFY(waitForTimeout(home.timer("countdownTimer")));
        Home::drain();
        // The remainder is clamped at zero: 0.4 less one tick gives 0, not -0.6.
        QCOMPARE(home.time->remainingTime(), 0.0);
        // Running out asks the VPN object for a user-initiated disconnect and plays exactly one
        // warning haptic.
        QVERIFY(home.vpn->userInitiatedDisconnect());
        QCOMPARE(platform::FeedbackSink::count(QStringLiteral("notification.warning")), 1);
        // The countdown is removed, so no second tick can repeat the disconnect or the warning.
        QVERIFY(!home.timer("countdownTimer"));
        // The flags and the duration wait for the status the disconnect brings.
        QVERIFY(home.model->isConnected());
        QVERIFY(home.timer("durationTimer"));
    }

    void resignActiveChargesThePartSecondAndSaves() {
        Home home;
        QVERIFY(home.ready());
        home.model->handleVPNStatus(VPNStatus::Connected);
        const QDateTime start = home.clock->now();
        home.time->setRemainingTime(500);
        home.clock->advanceSeconds(0.4);
        // Goes through the shared AppLifecycle instance, the same notification path the app uses.
        platform::AppLifecycle::shared().notifyWillResignActive();
        // Resigning stops the countdown and the duration timers but keeps the server-change
        // monitor and the start date.
        QVERIFY(!home.timer("countdownTimer") && !home.timer("durationTimer"));
        QVERIFY(home.timer("serverChangeTimer"));
        QCOMPARE(home.model->connectionStartDate(), start);
        // The part second is charged: 500 − 0.4 = 499.6, and that value is saved.
        QCOMPARE(home.storedCredit(), 499.6);
        QCOMPARE(platform::UserDefaults::standard().doubleForKey(kStartDate),
                 start.toMSecsSinceEpoch() / 1000.0);
        // A second resign in a row charges nothing more.
        home.clock->advanceSeconds(0.3);
        platform::AppLifecycle::shared().notifyWillResignActive();
        // The countdown is already stopped, so the extra 0.3 s is not charged.
        QCOMPARE(home.storedCredit(), 499.6);
    }

    void returnInAnOffStatusClearsTheStart() {
        Home home;
        QVERIFY(home.ready());
        home.model->handleVPNStatus(VPNStatus::Connected);
        platform::AppLifecycle::shared().notifyWillResignActive();
        // The harness VPN reports Disconnected here, which is what makes the return an off status.
        QCOMPARE(home.vpn->status(), VPNStatus::Disconnected);
        home.clock->advanceSeconds(30);
        const double credit = home.time->remainingTime();
        // Coming back while off clears the start, its stored key, the duration and every timer.
        platform::AppLifecycle::shared().notifyDidBecomeActive();
        QVERIFY(!home.model->isConnected() && !home.model->isConnecting());
        QVERIFY(!home.model->connectionStartDate());
        QVERIFY(!platform::UserDefaults::standard().contains(kStartDate));
        QCOMPARE(home.model->connectionDuration(), 0.0);
        QVERIFY(!home.timer("durationTimer") && !home.timer("countdownTimer") &&
                !home.timer("serverChangeTimer"));
        // Off: the time away is not charged, and "vpn_was_connected" is left as the last status set it.
        QCOMPARE(home.time->remainingTime(), credit);
        QVERIFY(platform::UserDefaults::standard().boolForKey(kWasConnected));
    }

    // The extension's index counts like `servers`: 0 Auto, 1 and 2 the built-in servers.
    void serverSwitchIndex_data() {
        QTest::addColumn<bool>("raised");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("selected");
        // A repeated connected status (the extension reports one after every switch) restarts the monitor.
        QTest::addColumn<bool>("byRestart");
        QTest::newRow("raised, first server") << true << 1 << 1 << false;
        QTest::newRow("raised, second server") << true << 2 << 2 << false;
        QTest::newRow("raised, Auto") << true << 0 << 0 << false;
        // There are three entries (Auto and two servers), so index 3 is past the end and, like a
        // negative index, is ignored.
        QTest::newRow("raised, index = length") << true << 3 << -1 << false;
        QTest::newRow("raised, negative") << true << -1 << -1 << false;
        // An index written without a new timestamp is not taken as a switch.
        QTest::newRow("timestamp unchanged") << false << 2 << -1 << false;
        // A restart must not lose a switch already raised, nor invent one when the timestamp is
        // unchanged.
        QTest::newRow("restart keeps a raised switch") << true << 2 << 2 << true;
        QTest::newRow("restart, timestamp unchanged") << false << 2 << -1 << true;
    }
    void serverSwitchIndex() {
        QFETCH(bool, raised);
        QFETCH(int, index);
        QFETCH(int, selected);
        QFETCH(bool, byRestart);
        Home home;
        QVERIFY(home.ready());
        auto shared = platform::UserDefaults::suite(platform::kAppGroup);
        // The timestamp is written before Connected, so the later rows that leave it at 1000.5
        // count as unchanged.
        QVERIFY(shared->setDouble(QStringLiteral("lastServerChangeTimestamp"), 1000.5));
        home.model->selectServer(1);
        home.model->handleVPNStatus(VPNStatus::Connected);
        QVERIFY(shared->setInteger(QStringLiteral("activeServerIndex"), index));
        if (raised)
            QVERIFY(shared->setDouble(QStringLiteral("lastServerChangeTimestamp"), 1000.75));
        if (selected == 1) // the selection must visibly move
            home.model->selectServer(2);
        // Taken after any move to server 2, so an ignored switch must leave exactly this id.
        const QString before = home.model->selectedServer()->idString();

        if (byRestart) {
            home.model->handleVPNStatus(VPNStatus::Connected);
        } else {
            // The tick logic is under test here; the five-second period is covered end to end.
            QTimer* monitor = home.timer("serverChangeTimer");
            // A short interval brings the tick inside waitForTimeout's 3 s bound.
            monitor->setInterval(20);
            QVERIFY(waitForTimeout(monitor));
            Home::drain();
        }
        // A negative expected index means the selection must stay as it was.
        const QString expected = selected < 0 ? before : home.model->servers().at(selected).idString();
        QCOMPARE(home.model->selectedServer()->idString(), expected);
    }

    // The rows the screens show follow the published list; a latency result changes its row in place.
    void serverRowsFollowTheListInPlace() {
        Home home;
        QVERIFY(home.ready());
        const ServerListModel* rows = home.model->serverListModel();
        // Spies on removals and resets, so the test can show that probe results changed rows in
        // place.
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        // Nothing answers on the relay hosts: each probe ends as unreachable.
        QTRY_COMPARE_WITH_TIMEOUT(home.model->servers().at(2).ping(), 999, 10000);
        // No row was removed and the model was never reset while every probe finished.
        QCOMPARE(removed.count() + reset.count(), 0);
        const QList<ServerModel>& servers = home.model->servers();
        // Rows match the published list one to one, by id and by ping.
        QCOMPARE(rows->rowCount(), servers.size());
        for (int i = 0; i < servers.size(); ++i) {
            QCOMPARE(rows->index(i).data(ServerListModel::IdRole).toString(), servers.at(i).idString());
            QCOMPARE(rows->index(i).data(ServerListModel::PingRole).toInt(), servers.at(i).ping());
        }
    }
};

QTEST_MAIN(TestHomeViewModel)
#include "tst_home_view_model.moc"
