// The real BraskVPN executable (offscreen) told to go by a signal, as a logout, a service manager or kill
// does: it quits as Ctrl+Q does, with the credit saved after the signal and exit code 0, and leaves
// nothing behind that keeps the next launch out. More signals while it quits (an impatient user's
// second Ctrl+C, a service manager that repeats itself) change nothing.
// Relay hosts of this file: 127.0.63.x (nothing listens there; the app only probes them).
#include "LaunchedApps.h"
#include "TestRoot.h"
#include "VpnProcesses.h"

#include "platform/AppGroupContainer.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"
#include "services/TimeManager.h"

#include <QDateTime>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <optional>

namespace {
constexpr int kStartTimeoutMs = 30000;
// The quit writes the credit and every queued settings write before the process ends.
constexpr int kQuitTimeoutMs = 30000;

std::optional<double> storedCredit(const QString& key)
{
    const auto item = platform::Keychain::read(TimeManager::kService, key);
    return item.found() ? TimeManager::parseDouble(QString::fromUtf8(item.data)) : std::nullopt;
}

// The mirror of the credit in the app group's defaults, written after the keychain item.
double mirroredSavedAt()
{
    const auto shared = platform::UserDefaults::suite(platform::kAppGroup);
    return shared ? shared->doubleForKey(TimeManager::kSavedAtKey) : 0;
}

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}
} // namespace

class TestQuitOnSignals : public QObject {
    Q_OBJECT

    LaunchedApps m_apps;

    QProcess* launch() { return m_apps.launch(); }

    // Launched and past its start-up save: the credit it loaded is stored at `since` or later.
    QProcess* launchAndWaitForStart()
    {
        const double since = nowSeconds();
        QProcess* app = launch();
        if (!app)
            return nullptr;
        const bool started = QTest::qWaitFor(
            [&] {
                return storedCredit(TimeManager::kSavedAtKey).value_or(0) >= since || app->state() != QProcess::Running;
            },
            kStartTimeoutMs);
        return started && app->state() == QProcess::Running ? app : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(LaunchedApps::appPath()).isExecutable(), qPrintable(LaunchedApps::appPath()));
    }

    void cleanup() { m_apps.killAll(); }

    void quitsAsCtrlQDoes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void quitsAsCtrlQDoes()
    {
        QFETCH(int, signalNumber);
        TestRoot root;
        root.writeDeployment(QStringLiteral("127.0.63.1"), QStringLiteral("127.0.63.2"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.63.3:9443")}});
        VpnProcessGuard vpnProcesses(root.path());
        // The apps go before their root and VPN service.
        auto stopApps = qScopeGuard([this] { cleanup(); });

        QProcess* app = launchAndWaitForStart();
        QVERIFY(app);
        const double signalled = nowSeconds();
        QVERIFY(::kill(pid_t(app->processId()), signalNumber) == 0);
        QVERIFY(app->waitForFinished(kQuitTimeoutMs));
        QVERIFY2(app->exitStatus() == QProcess::NormalExit, "ended by the signal itself");
        QCOMPARE(app->exitCode(), 0);

        // The credit it held (the first launch's grant), saved after the signal in the keychain and its mirror.
        QCOMPARE(storedCredit(TimeManager::kRemainingTimeKey).value_or(-1), TimeManager::kFirstLaunchGrant);
        QVERIFY(storedCredit(TimeManager::kSavedAtKey).value_or(0) >= signalled);
        QVERIFY(mirroredSavedAt() >= signalled);

        // The next launch takes the root, loads that credit, and answers the launch after it.
        QProcess* next = launchAndWaitForStart();
        QVERIFY(next);
        // The running app saves the credit by replacing its item (removed, then written): read it between.
        QTRY_COMPARE(storedCredit(TimeManager::kRemainingTimeKey).value_or(-1), TimeManager::kFirstLaunchGrant);
        QProcess* after = launch();
        QVERIFY(after);
        QVERIFY(after->waitForFinished(kStartTimeoutMs));
        QCOMPARE(after->exitStatus(), QProcess::NormalExit);
        QCOMPARE(after->exitCode(), 0);
        QCOMPARE(next->state(), QProcess::Running);
    }

    // The first SIGTERM starts the quit; the rest come while it runs: once after a gap, or over and over
    // until the process has ended (which covers every stage of its teardown).
    void laterSignalsChangeNothing_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("repeat");
        QTest::newRow("second at once") << 0 << false;
        QTest::newRow("second after 150 ms") << 150 << false;
        QTest::newRow("second after 200 ms") << 200 << false;
        QTest::newRow("every 10 ms") << 10 << true;
        QTest::newRow("every 50 ms") << 50 << true;
    }
    void laterSignalsChangeNothing()
    {
        QFETCH(int, gapMs);
        QFETCH(bool, repeat);
        TestRoot root;
        root.writeDeployment(QStringLiteral("127.0.63.4"), QStringLiteral("127.0.63.5"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.63.6:9443")}});
        VpnProcessGuard vpnProcesses(root.path());
        auto stopApps = qScopeGuard([this] { cleanup(); });

        QProcess* app = launchAndWaitForStart();
        QVERIFY(app);
        QSignalSpy finished(app, &QProcess::finished);
        // Only a process this test has not reaped yet is signalled: its pid cannot have been reused.
        const auto terminate = [app] {
            if (app->state() == QProcess::Running && app->processId() > 0)
                ::kill(pid_t(app->processId()), SIGTERM);
        };
        QTimer again;
        again.setInterval(gapMs);
        again.setSingleShot(!repeat);
        connect(&again, &QTimer::timeout, app, terminate);
        connect(app, &QProcess::finished, &again, &QTimer::stop);
        const double signalled = nowSeconds();
        QVERIFY(::kill(pid_t(app->processId()), SIGTERM) == 0);
        again.start();
        QVERIFY(finished.wait(kQuitTimeoutMs));
        QVERIFY2(app->exitStatus() == QProcess::NormalExit, "ended by a signal");
        QCOMPARE(app->exitCode(), 0);
        QCOMPARE(storedCredit(TimeManager::kRemainingTimeKey).value_or(-1), TimeManager::kFirstLaunchGrant);
        QVERIFY(storedCredit(TimeManager::kSavedAtKey).value_or(0) >= signalled);
        QVERIFY(mirroredSavedAt() >= signalled);
    }
};

QTEST_GUILESS_MAIN(TestQuitOnSignals)
#include "tst_quit_on_signals.moc"
