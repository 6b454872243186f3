// bench_ui --connect, as bench/soak.py runs it, on its own data root (offscreen) against loopback relays on
// 127.91.x.y: the run connects through the real VPN service and tunnel extension, and once it has exited
// neither of them is left running.
#include "LoopbackBlock.h"
#include "RelayFixture.h"
#include "TestRoot.h"
#include "VpnProcesses.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

class TestBenchUiConnect : public QObject {
    Q_OBJECT
private slots:
    void stopsTheServiceAndTunnelItStarted()
    {
        TestRoot root;
        VpnProcessGuard guard(root.path());
        LoopbackBlock block(91);
        RelayFixture relays;
        QString error;
        QVERIFY2(relays.addRelay(block.host(1), &error), qPrintable(error));
        QVERIFY2(relays.addRelay(block.host(2), &error), qPrintable(error));
        root.writeDeployment(block.hostText(1), block.hostText(2));

        QProcess bench;
        bench.setProgram(qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/bench/bench_ui"));
        bench.setArguments({QStringLiteral("--mode"), QStringLiteral("home"), QStringLiteral("--connect"),
                            QStringLiteral("--credit"), QStringLiteral("600"), QStringLiteral("--warmup"),
                            QStringLiteral("0"), QStringLiteral("--seconds"), QStringLiteral("3")});
        bench.start();
        // The relays answer from this process's event loop while the bench runs.
        QTRY_VERIFY_WITH_TIMEOUT(bench.state() == QProcess::NotRunning, 90000);
        QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
        QCOMPARE(bench.exitCode(), 0);
        QCOMPARE(VpnProcesses::find(root.path(), QStringLiteral("braskvpn-tunnel")), QList<pid_t>{});
        QCOMPARE(VpnProcesses::find(root.path(), QStringLiteral("braskvpn-vpnd")), QList<pid_t>{});
        // ... and it did connect: there was something to stop.
        const QList<QByteArray> lines = bench.readAllStandardOutput().trimmed().split('\n');
        const QJsonObject report = QJsonDocument::fromJson(lines.last()).object();
        QVERIFY2(report.value(QStringLiteral("connected")).toBool(), lines.last().constData());
    }
};

QTEST_MAIN(TestBenchUiConnect)
#include "tst_bench_ui_connect.moc"
