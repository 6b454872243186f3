// Signals of the VPN service and the tunnel extension, run for real: whatever the process that starts them
// ignores or blocks, they begin with the default actions, stop on their stop signals, and each stop is
// clean. Relay host addresses of this file: 127.0.39.x (no traffic goes there).
#include "TestRoot.h"
#include "TunnelTestSupport.h"
#include "VpnProcesses.h"

#include "platform/Paths.h"
#include "platform/vpn/ServiceLink.h"
#include "platform/vpn/VPNService.h"
#include "platform/vpn/VPNSystem.h"
#include "services/VPNManager.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>

using platform::vpn::VPNStatus;

namespace {
constexpr int kTimeoutMs = 15000;
const QString kService = QStringLiteral("braskvpn-vpnd");
const QString kTunnel = QStringLiteral("braskvpn-tunnel");

QByteArray readLog(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
QByteArray serviceLog() {
    return readLog(platform::vpn::ServiceLink::logPath());
}
QByteArray tunnelLog() {
    return readLog(platform::Paths::runtimeRoot() + QStringLiteral("/logs/tunnel.log"));
}

pid_t onlyProcess(const TestRoot& root, const QString& name) {
    const QList<pid_t> pids = VpnProcesses::find(root.path(), name);
    return pids.size() == 1 ? pids.first() : 0;
}

// What this process (the app) was started with, for as long as it lives: these signals ignored, those
// blocked. The former actions and mask come back when it goes.
class AppStartedWith {
public:
    AppStartedWith(const QList<int>& ignored, const QList<int>& blocked) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (const int number : ignored) {
            struct sigaction previous {};
            ::sigaction(number, &ignore, &previous);
            m_previous.append({number, previous});
        }
        sigset_t blocking;
        sigemptyset(&blocking);
        for (const int number : blocked)
            sigaddset(&blocking, number);
        ::pthread_sigmask(SIG_BLOCK, &blocking, &m_previousMask);
    }
    ~AppStartedWith() {
        ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        for (const auto& [number, previous] : std::as_const(m_previous))
            ::sigaction(number, &previous, nullptr);
    }
    AppStartedWith(const AppStartedWith&) = delete;
    AppStartedWith& operator=(const AppStartedWith&) = delete;

private:
    QList<std::pair<int, struct sigaction>> m_previous;
    sigset_t m_previousMask;
};
} // namespace

class TestVpnSignals : public QObject {
    Q_OBJECT

    static void startUp(VPNManager& vpn) {
        QSignalSpy finished(&vpn, &VPNManager::startupFinished);
        QVERIFY(finished.wait(kTimeoutMs));
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
    }

    static void connectAndWait(VPNManager& vpn) {
        QCoro::waitFor(vpn.connect(
            TunnelTestSupport::server(QStringLiteral("🇳🇱 NETHERLANDS"), QStringLiteral("127.0.39.1:8443"))));
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
        QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Connected, kTimeoutMs);
    }

    // What keeps a process from taking these signals: each one it ignores or blocks, and SIGTERM not
    // handled (also when its status cannot be read). Read while it runs, checked after it has stopped.
    static QStringList signalsNotTaken(const QString& name, pid_t pid, const QList<int>& signalNumbers) {
        QStringList problems;
        if (!pid || !VpnProcesses::signalMask(pid, "SigCgt").contains(SIGTERM))
            problems << name + QStringLiteral(" does not handle SIGTERM");
        const QList<int> ignored = VpnProcesses::signalMask(pid, "SigIgn");
        const QList<int> blocked = VpnProcesses::signalMask(pid, "SigBlk");
        for (const int number : signalNumbers) {
            if (ignored.contains(number))
                problems << QStringLiteral("%1 ignores signal %2").arg(name).arg(number);
            if (blocked.contains(number))
                problems << QStringLiteral("%1 blocks signal %2").arg(name).arg(number);
        }
        return problems;
    }

private slots:
    void init() { platform::vpn::VPNSystem::instance().resetForTesting(); }

    // The app started under nohup, or as a script's background job: the service it starts and the
    // tunnel begin with the default actions, and `kill -TERM` ends the service and its tunnel cleanly.
    void whatTheAppStartsBeginsWithDefaultSignals_data() {
        QTest::addColumn<QList<int>>("ignored");
        QTest::addColumn<QList<int>>("blocked");
        QTest::newRow("SIGTERM ignored") << QList<int>{SIGTERM} << QList<int>();
        QTest::newRow("SIGTERM, SIGHUP and SIGINT ignored") << QList<int>{SIGTERM, SIGHUP, SIGINT} << QList<int>();
        QTest::newRow("SIGHUP ignored, SIGTERM and SIGUSR1 blocked")
            << QList<int>{SIGHUP} << QList<int>{SIGTERM, SIGUSR1};
    }
    void whatTheAppStartsBeginsWithDefaultSignals() {
        QFETCH(QList<int>, ignored);
        QFETCH(QList<int>, blocked);
        TestRoot root;
        VpnProcessGuard processes(root.path());
        std::unique_ptr<VPNManager> vpn;
        {
            // The start-up load launches the service.
            AppStartedWith app(ignored, blocked);
            vpn = std::make_unique<VPNManager>();
            startUp(*vpn);
        }
        connectAndWait(*vpn);
        const pid_t service = onlyProcess(root, kService);
        QVERIFY(service);
        const QStringList notTaken = signalsNotTaken(kService, service, ignored + blocked) +
                                     signalsNotTaken(kTunnel, onlyProcess(root, kTunnel), ignored + blocked);

        QCOMPARE(::kill(service, SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(VpnProcesses::find(root.path(), kService).isEmpty(), kTimeoutMs);
        QVERIFY(VpnProcesses::find(root.path(), kTunnel).isEmpty());
        // The tunnel stopped on the service's SIGTERM, not on the kill that follows when it does not.
        QVERIFY2(serviceLog().contains("stopping every tunnel, then exiting") &&
                     serviceLog().contains(" ended (stop requested, code 0)"),
                 serviceLog().constData());
        QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join(QStringLiteral("; "))));
    }

    // The service started directly with signals ignored (nohup): SIGTERM stops it all the same, the tunnel
    // it starts does not inherit what it ignores, and a tunnel stopped by a signal from elsewhere stops
    // cleanly and stays stopped.
    void stopSignalsEndTheProcessesCleanly_data() {
        QTest::addColumn<QList<int>>("ignoredByService");
        QTest::addColumn<QString>("stop"); // "tunnel", "service" (the signal goes there) or "disconnect"
        QTest::addColumn<int>("stopSignal");
        const QList<int> none;
        const QList<int> term{SIGTERM};
        const QList<int> all{SIGTERM, SIGHUP, SIGINT};
        QTest::newRow("SIGHUP to the tunnel") << none << QStringLiteral("tunnel") << SIGHUP;
        QTest::newRow("SIGHUP to the tunnel, service ignores SIGTERM, SIGHUP, SIGINT")
            << all << QStringLiteral("tunnel") << SIGHUP;
        QTest::newRow("SIGTERM to the tunnel, service ignores SIGTERM")
            << term << QStringLiteral("tunnel") << SIGTERM;
        QTest::newRow("disconnect, service ignores SIGTERM") << term << QStringLiteral("disconnect") << 0;
        QTest::newRow("SIGTERM to the service, which ignores SIGTERM, SIGHUP, SIGINT")
            << all << QStringLiteral("service") << SIGTERM;
    }
    void stopSignalsEndTheProcessesCleanly() {
        QFETCH(QList<int>, ignoredByService);
        QFETCH(QString, stop);
        QFETCH(int, stopSignal);
        TestRoot root;
        VpnProcessGuard processes(root.path());
        QVERIFY(platform::Paths::ensurePrivateDir(platform::Paths::runtimeRoot() + QStringLiteral("/logs")));
        QProcess service;
        auto stopService = qScopeGuard([&service] {
            service.kill();
            service.waitForFinished();
        });
        service.setStandardInputFile(QProcess::nullDevice());
        service.setStandardOutputFile(platform::vpn::ServiceLink::logPath(), QIODevice::Append);
        service.setStandardErrorFile(platform::vpn::ServiceLink::logPath(), QIODevice::Append);
        VpnProcesses::ignoreSignalsInChild(service, ignoredByService);
        service.start(platform::vpn::findHelperExecutable(kService, nullptr), {});
        QVERIFY(service.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(serviceLog().contains("listening"), kTimeoutMs);

        VPNManager vpn;
        startUp(vpn);
        connectAndWait(vpn);
        const pid_t tunnel = onlyProcess(root, kTunnel);
        QVERIFY(tunnel);
        const QStringList notTaken = signalsNotTaken(kTunnel, tunnel, ignoredByService);
        QCOMPARE(onlyProcess(root, kService), pid_t(service.processId()));

        if (stop == QLatin1String("service")) {
            QCOMPARE(::kill(pid_t(service.processId()), stopSignal), 0);
            QVERIFY(service.waitForFinished(kTimeoutMs));
            QCOMPARE(service.exitStatus(), QProcess::NormalExit);
            QCOMPARE(service.exitCode(), 0);
            QVERIFY2(serviceLog().contains(" ended (stop requested, code 0)"), serviceLog().constData());
        } else if (stop == QLatin1String("disconnect")) {
            vpn.disconnect();
            QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Disconnected, kTimeoutMs);
            // Stopped on the service's SIGTERM, not on the kill that follows when it does not.
            QVERIFY2(serviceLog().contains(" ended (stop requested, code 0)"), serviceLog().constData());
        } else {
            QCOMPARE(::kill(tunnel, stopSignal), 0);
            QTRY_COMPARE_WITH_TIMEOUT(vpn.status(), VPNStatus::Disconnected, kTimeoutMs);
            // The service logs how the tunnel ended before it announces the status.
            QVERIFY2(serviceLog().contains(" ended (stopped by itself, code 0)") &&
                         !serviceLog().contains("unexpected"),
                     serviceLog().constData());
            // A stop is not a drop: on-demand does not start it again, within twice its restart delay.
            QSignalSpy spy(&vpn, &VPNManager::statusChanged);
            QVERIFY(!spy.wait(2 * platform::vpn::VPNService::kOnDemandRestartDelayMs));
            QVERIFY(VpnProcesses::find(root.path(), kTunnel).isEmpty());
            QCOMPARE(service.state(), QProcess::Running);
        }
        QVERIFY2(tunnelLog().trimmed().endsWith("] stopped"), tunnelLog().constData());
        QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(TestVpnSignals)
#include "tst_vpn_signals.moc"
