// The home view model end to end: the real VPN service and tunnel extension under a temporary root,
// loopback relays on 127.0.52.<random block>.x, and a clock that moves when told (started at the real time, because the
// extension's heartbeat uses the wall clock).
#include "HomeHarness.h"
#include "LoopbackBlock.h"
#include "RelayFixture.h"

#include "platform/AppGroupContainer.h"
#include "platform/AppLifecycle.h"
#include "platform/DefaultsWriter.h"
#include "platform/Feedback.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>
#include <csignal>

using platform::vpn::VPNStatus;

namespace {

// One block for the whole run, so the same test in another build tree rarely shares its addresses.
const LoopbackBlock kBlock(52);
const QString kHostA = kBlock.hostText(1);
const QString kHostB = kBlock.hostText(2);
constexpr int kTimeoutMs = 15000;

const QString kWasConnected = QStringLiteral("vpn_was_connected");

// As the tunnel reads it, once the writer thread has written it.
QJsonDocument containerJson(const QString& fileName) {
    platform::DefaultsWriter::waitForAll();
    QFile file(*platform::AppGroupContainer::url(platform::kAppGroup) + QLatin1Char('/') + fileName);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
}

int warnings() {
    return platform::FeedbackSink::count(QStringLiteral("notification.warning"));
}

// The app side with the relays answering on loopback.
struct Home : HomeHarness {
    RelayFixture relays;

    Home() : HomeHarness(kHostA, kHostB) {
        QString error;
        QVERIFY2(relays.addRelay(QHostAddress(kHostA), &error), qPrintable(error));
        QVERIFY2(relays.addRelay(QHostAddress(kHostB), &error), qPrintable(error));
    }

    // The loads the relays report: the Netherlands status port on hosts A and B, then the USA one.
    void setLoads(double netherlandsA, double netherlandsB, double usaA, double usaB) {
        const auto set = [this](const QString& host, quint16 port, double load) {
            RelayFixture::Status status;
            status.load = load;
            relays.setStatus(QHostAddress(host), port, status);
        };
        set(kHostA, 8480, netherlandsA);
        set(kHostB, 8480, netherlandsB);
        set(kHostA, 8481, usaA);
        set(kHostB, 8481, usaB);
    }
};

} // namespace

class TestHomeRoad : public QObject {
    Q_OBJECT

    // Auto selected and toggled: connected through the least-loaded relay.
    static void connectThroughAuto(Home& home) {
        home.model->toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(home.model->isConnected(), kTimeoutMs);
        QVERIFY2(!home.vpn->hasLastErrorMessage(), qPrintable(home.vpn->lastErrorMessageText()));
    }

private slots:
    void startUpListsMeasuresAndSettles() {
        Home home;
        platform::UserDefaults::standard().setBool(kWasConnected, true);
        home.start();
        // Set before the first status arrives: the start-up's disconnected status saves it.
        home.time->setRemainingTime(321.5);
        QTRY_COMPARE_WITH_TIMEOUT(home.storedCredit(), 321.5, kTimeoutMs);
        QVERIFY(!platform::UserDefaults::standard().boolForKey(kWasConnected));
        QVERIFY(!home.model->isConnected() && !home.model->isConnecting());
        QCOMPARE(home.model->connectionDuration(), 0.0);

        QTRY_COMPARE_WITH_TIMEOUT(home.model->servers().size(), 3, kTimeoutMs);
        const QList<ServerModel> servers = home.model->servers();
        QVERIFY(servers.at(0).isAuto());
        QCOMPARE(servers.at(1).name(), QStringLiteral("🇳🇱 NETHERLANDS"));
        QCOMPARE(servers.at(2).name(), QStringLiteral("🇺🇸 USA"));
        QVERIFY(home.model->selectedServer()->isAuto());
        QCOMPARE(home.model->selectedServer()->id(), servers.at(0).id());

        QStringList relays;
        for (const QJsonValue& entry : containerJson(QStringLiteral("servers.json")).array())
            relays << entry[QStringLiteral("relay_address")].toString();
        QCOMPARE(relays,
                 (QStringList{kHostA + ":8443", kHostB + ":8443", kHostA + ":8445", kHostB + ":8445"}));

        // The first pass starts at once, well before the five-second timer, and measures the real servers
        // only.
        QTRY_VERIFY_WITH_TIMEOUT(
            home.model->servers().at(1).ping() > 0 && home.model->servers().at(2).ping() > 0, 4000);
        QCOMPARE(home.model->servers().at(0).ping(), 0);
        QVERIFY(home.model->servers().at(1).ping() < 999 && home.model->servers().at(2).ping() < 999);
        // A later ping update does not reach the selected copy.
        QCOMPARE(home.model->selectedServer()->ping(), 0);
    }

    void autoRoadRunsUntilTheCreditIsGone() {
        Home home;
        home.setLoads(0.9, 0.6, 0.7, 0.2);
        home.start();
        QVERIFY(home.ready());
        home.time->setRemainingTime(600);

        bool sawConnecting = false, sawBoth = false;
        const auto watch = [&] {
            sawConnecting |= home.model->isConnecting();
            sawBoth |= home.model->isConnecting() && home.model->isConnected();
        };
        connect(home.model.get(), &HomeViewModel::isConnectingChanged, this, watch);
        connect(home.model.get(), &HomeViewModel::isConnectedChanged, this, watch);
        connectThroughAuto(home);
        QVERIFY(sawConnecting);
        QVERIFY(!sawBoth);

        const QJsonObject config = containerJson(QStringLiteral("config.json")).object();
        QCOMPARE(config[QStringLiteral("relay_address")].toString(), kHostB + ":8445");
        QCOMPARE(platform::UserDefaults::suite(platform::kAppGroup)
                     ->stringForKey(QStringLiteral("selectedServerName")),
                 QStringLiteral("🇺🇸 USA"));
        QVERIFY(home.model->selectedServer()->isAuto());
        QVERIFY(platform::UserDefaults::standard().boolForKey(kWasConnected));

        // The duration follows the clock; the countdown spends the credit.
        home.clock->advanceSeconds(3);
        QTRY_COMPARE(home.model->connectionDuration(), 3.0);
        QCOMPARE(home.model->formattedDuration(), QStringLiteral("00:00:03"));
        QTRY_VERIFY(home.time->remainingTime() < 600);

        home.time->setRemainingTime(2);
        QTRY_COMPARE_WITH_TIMEOUT(home.vpn->status(), VPNStatus::Disconnected, kTimeoutMs);
        QTRY_VERIFY(!home.model->isConnected() && !home.model->isConnecting());
        QCOMPARE(warnings(), 1);
        QCOMPARE(home.time->remainingTime(), 0.0);
        QCOMPARE(home.storedCredit(), 0.0);
        QCOMPARE(home.model->connectionDuration(), 0.0);
        QVERIFY(!home.durationOrCountdownRunning());
        QVERIFY(!platform::UserDefaults::standard().boolForKey(kWasConnected));
    }

    void realServerUsesItsLeastLoadedRelay() {
        Home home;
        home.setLoads(0.8, 0.1, 0.5, 0.5);
        home.start();
        QVERIFY(home.ready());
        home.model->selectServer(1);
        const ServerModel chosen = *home.model->selectedServer();
        home.relays.resetCounters();

        home.model->toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(home.model->isConnected(), kTimeoutMs);
        QCOMPARE(
            containerJson(QStringLiteral("config.json")).object()[QStringLiteral("relay_address")].toString(),
            kHostB + ":8443");
        QCOMPARE(home.relays.requestCount(QHostAddress(kHostA), 8481), 0);
        // The selection keeps the server as listed, not the substituted relay.
        QCOMPARE(home.model->selectedServer()->relayAddress(), kHostA + ":8443");
        QCOMPARE(home.model->selectedServer()->id(), chosen.id());

        // Toggling while connected disconnects without asking any relay.
        home.relays.resetCounters();
        home.model->toggleConnection();
        QTRY_COMPARE_WITH_TIMEOUT(home.vpn->status(), VPNStatus::Disconnected, kTimeoutMs);
        for (const QString& host : {kHostA, kHostB})
            for (quint16 port : RelayFixture::kStatusPorts)
                QCOMPARE(home.relays.requestCount(QHostAddress(host), port), 0);
        QCOMPARE(warnings(), 0);
    }

    void returnWhileConnectedChargesTheTimeAway() {
        Home home;
        home.start();
        QVERIFY(home.ready());
        home.time->setRemainingTime(600);
        connectThroughAuto(home);
        const QDateTime start = *home.model->connectionStartDate();

        platform::AppLifecycle::shared().notifyWillResignActive();
        QVERIFY(!home.durationOrCountdownRunning());
        const double saved = home.storedCredit();
        home.clock->advanceSeconds(120);
        platform::AppLifecycle::shared().notifyDidBecomeActive();
        QCOMPARE(home.time->remainingTime(), saved - 120);
        QVERIFY(home.model->isConnected() && !home.model->isConnecting());
        QCOMPARE(home.model->connectionStartDate(), start);
        QCOMPARE(home.model->connectionDuration(), start.msecsTo(home.clock->now()) / 1000.0);
        QVERIFY(home.timer("durationTimer") && home.timer("countdownTimer") &&
                home.timer("serverChangeTimer"));

        // A new model (the app relaunched while the tunnel ran) takes the start from the stored key.
        home.model.reset();
        home.model = std::make_unique<HomeViewModel>(*home.vpn, *home.time, *home.subscriptions);
        home.clock->advanceSeconds(5);
        platform::AppLifecycle::shared().notifyDidBecomeActive();
        QCOMPARE(home.model->connectionStartDate(), start);
        QCOMPARE(home.model->connectionDuration(), start.msecsTo(home.clock->now()) / 1000.0);
        QCOMPARE(warnings(), 0);
    }

    void returnWhileConnectedWithoutCreditDisconnects() {
        Home home;
        home.start();
        QVERIFY(home.ready());
        connectThroughAuto(home);
        home.time->setRemainingTime(30);
        platform::AppLifecycle::shared().notifyWillResignActive();
        home.clock->advanceSeconds(60);
        platform::AppLifecycle::shared().notifyDidBecomeActive();
        QVERIFY(home.model->isConnected() && !home.model->isConnecting());
        QCOMPARE(home.time->remainingTime(), 0.0);
        QVERIFY(!home.durationOrCountdownRunning());
        QCOMPARE(warnings(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(home.vpn->status(), VPNStatus::Disconnected, kTimeoutMs);
        QTRY_VERIFY(!home.model->isConnected());
        QCOMPARE(warnings(), 1);
    }

    // An unfocused window keeps the tunnel up for as long as the user likes; the credit still ends it.
    void creditEndsTheConnectionWhileResigned_data() {
        QTest::addColumn<double>("away");
        QTest::addColumn<bool>("disconnects");
        QTest::newRow("whole credit spent away") << 10.0 << true;
        QTest::newRow("clock behind the timer: wait for the rest") << 4.0 << false;
    }
    void creditEndsTheConnectionWhileResigned() {
        QFETCH(double, away);
        QFETCH(bool, disconnects);
        Home home;
        home.start();
        QVERIFY(home.ready());
        connectThroughAuto(home);
        home.time->setRemainingTime(10);
        platform::AppLifecycle::shared().notifyWillResignActive();
        QTimer* deadline = home.timer("creditDeadlineTimer");
        QVERIFY(deadline);
        QCOMPARE(deadline->interval(), 10000);
        home.clock->advanceSeconds(away);
        QVERIFY(QMetaObject::invokeMethod(deadline, "timeout"));
        QTRY_COMPARE(home.time->remainingTime(), 10 - away);
        if (disconnects) {
            QCOMPARE(warnings(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(home.vpn->status(), VPNStatus::Disconnected, kTimeoutMs);
            QTRY_VERIFY(!home.model->isConnected());
            QCOMPARE(home.time->remainingTime(), 0.0);
            QCOMPARE(warnings(), 1);
            return;
        }
        QCOMPARE(warnings(), 0);
        QVERIFY(home.timer("creditDeadlineTimer"));
        QCOMPARE(home.timer("creditDeadlineTimer")->interval(), 6000);
        // Coming back charges only the time since the deadline's own save, and drops the timer.
        home.clock->advanceSeconds(1);
        platform::AppLifecycle::shared().notifyDidBecomeActive();
        QCOMPARE(home.time->remainingTime(), 5.0);
        QVERIFY(!home.timer("creditDeadlineTimer"));
        QCOMPARE(home.vpn->status(), VPNStatus::Connected);
    }

    // The window loses and regains focus often: every second charged once, none gained.
    void creditStaysExactAcrossFocusChanges() {
        Home home;
        home.start();
        QVERIFY(home.ready());
        home.time->setRemainingTime(3000);
        connectThroughAuto(home);
        auto& lifecycle = platform::AppLifecycle::shared();
        lifecycle.notifyWillResignActive();
        const double baseline = home.time->remainingTime();
        double elapsed = 0;
        const auto advance = [&](double seconds) {
            home.clock->advanceSeconds(seconds);
            elapsed += seconds;
        };

        // Short foreground and background stays, none long enough for a countdown tick.
        for (double foreground : {0.3, 0.7, 0.05, 0.999, 0.5, 0.25}) {
            lifecycle.notifyDidBecomeActive();
            advance(foreground);
            lifecycle.notifyWillResignActive();
            advance(0.4);
        }
        // A foreground stay with a tick in it.
        lifecycle.notifyDidBecomeActive();
        advance(1.0);
        QVERIFY(QSignalSpy(home.timer("countdownTimer"), &QTimer::timeout).wait(3000));
        QCoreApplication::processEvents();
        advance(0.25);
        lifecycle.notifyWillResignActive();
        // A tick already queued when the window loses focus.
        lifecycle.notifyDidBecomeActive();
        advance(0.6);
        QTimer* countdown = home.timer("countdownTimer");
        connect(countdown, &QTimer::timeout, this, [&] { lifecycle.notifyWillResignActive(); });
        QVERIFY(QSignalSpy(countdown, &QTimer::timeout).wait(3000));
        QCoreApplication::processEvents();
        advance(2.0);
        lifecycle.notifyDidBecomeActive();

        QVERIFY(home.model->isConnected());
        QVERIFY(qAbs(home.time->remainingTime() - (baseline - elapsed)) < 1e-3);
    }

    // The tunnel goes down while the window is unfocused: the time it was up is still charged.
    void dropWhileAwayChargesTheTimeUp() {
        Home home;
        home.start();
        QVERIFY(home.ready());
        home.time->setRemainingTime(600);
        connectThroughAuto(home);
        platform::AppLifecycle::shared().notifyWillResignActive();
        const double saved = home.time->remainingTime();
        home.clock->advanceSeconds(50);
        home.vpn->disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(home.vpn->status(), VPNStatus::Disconnected, kTimeoutMs);
        QTRY_COMPARE(home.storedCredit(), saved - 50);
        home.clock->advanceSeconds(50);
        platform::AppLifecycle::shared().notifyDidBecomeActive();
        QCOMPARE(home.time->remainingTime(), saved - 50);
    }

    void extensionSwitchMovesTheSelection() {
        Home home;
        home.setLoads(0.9, 0.9, 0.9, 0.2);
        home.start();
        QVERIFY(home.ready());
        connectThroughAuto(home);
        QVERIFY(home.model->selectedServer()->isAuto());

        const QList<pid_t> tunnels = VpnProcesses::find(home.root.path(), QStringLiteral("braskvpn-tunnel"));
        QCOMPARE(tunnels.size(), 1);
        QCOMPARE(::kill(tunnels.first(), SIGUSR2), 0);
        // Connected to the USA server; the switch moves on to the next server, the Netherlands.
        QTRY_VERIFY_WITH_TIMEOUT(!home.model->selectedServer()->isAuto(), 6000);
        const auto shared = platform::UserDefaults::suite(platform::kAppGroup);
        QCOMPARE(shared->integerForKey(QStringLiteral("activeServerIndex")), 1);
        QCOMPARE(home.model->selectedServer()->id(), home.model->servers().at(1).id());
        QVERIFY(home.model->isConnected());
    }
};

QTEST_MAIN(TestHomeRoad)
#include "tst_home_road.moc"
