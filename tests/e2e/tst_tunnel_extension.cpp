// The tunnel extension on its own: what it accepts from the app, what it refuses, and its heartbeat.
// Relay host addresses of this file: 127.0.36.x (no traffic goes there).
#include "TestRoot.h"
#include "VpnProcesses.h"

#include "platform/AppGroupContainer.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/vpn/VPNSystem.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <csignal>

namespace {
// The key is embedded in every accepted config so that each test can check that the tunnel log
// never holds it, whether the tunnel refuses the config or runs it.
const QByteArray kPsk = "5e3c0f4a9d1b7e26c8a4f0d3b9e17c25a6d8f4b0c2e9a7d1f3b5c8e0a2d4f6b8";
// An accepted config that the refusal rows copy and change in one field each by a substring
// replacement, so each refusal traces to that one field; for example "mtu 0" turns "tun_mtu":1400
// into "tun_mtu":0.
const QByteArray kGoodConfig =
    "{\"min_live_connections\":1,\"num_connections\":1,\"psk\":\"" + kPsk +
    "\",\"relay_address\":\"127.0.36.1:8443\",\"sni\":\"www.example.org\",\"tun_mtu\":1400}";

// Empty when the helper cannot be found; initTestCase stops the whole run in that case instead of
// letting every row fail on a process that never starts.
QString program() {
    return platform::vpn::findHelperExecutable(QStringLiteral("braskvpn-tunnel"), nullptr);
}

// The value passed with --provider-configuration: compact JSON naming the app group and a file
// name that the tunnel reads from that group's container.
QByteArray providerConfiguration(const QString& filename) {
    return QJsonDocument(QJsonObject{{"appGroup", platform::kAppGroup}, {"configFilename", filename}})
        .toJson(QJsonDocument::Compact);
}

// A missing log reads as empty, so content checks fail with the log text shown instead of erroring
// on the open.
QByteArray tunnelLog() {
    QFile file(platform::Paths::runtimeRoot() + QStringLiteral("/logs/tunnel.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY here returns only from this helper, so the calling test carries on after a failed write
// and then fails on its own checks; the container URL is dereferenced, so the container must exist
// under the current TestRoot.
void writeInContainer(const QString& name, const QByteArray& bytes) {
    QVERIFY(platform::writeFileAtomically(
        *platform::AppGroupContainer::url(platform::kAppGroup) + QLatin1Char('/') + name, bytes));
}
} // namespace

class TestTunnelExtension : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!program().isEmpty(), "braskvpn-tunnel not built"); }

    void refusesWhatItCannotUse_data() {
        QTest::addColumn<QByteArray>("provider");
        // An empty config leaves config.json unwritten, which is how the "missing file" row gets
        // its reason.
        QTest::addColumn<QByteArray>("config"); // written as config.json unless empty
        QTest::addColumn<QByteArray>("reason");

        // The four file-name rows share one reason: a parent path, a subdirectory, ".." and an
        // empty name are all refused as not being a plain file name.
        const QByteArray plain = "\"configFilename\" is not a plain file name";
        QTest::newRow("parent directory") << providerConfiguration("../config.json") << kGoodConfig << plain;
        QTest::newRow("sub directory") << providerConfiguration("sub/config.json") << kGoodConfig << plain;
        QTest::newRow("dot dot") << providerConfiguration("..") << kGoodConfig << plain;
        QTest::newRow("empty name") << providerConfiguration("") << kGoodConfig << plain;
        QTest::newRow("no app group") << QByteArray("{\"configFilename\":\"config.json\"}") << kGoodConfig
                                      << QByteArray("lacks \"appGroup\" or \"configFilename\"");
        // Only "lacks" is required here, so a provider argument that is not JSON at all is
        // reported in the same way as one that is missing a key.
        QTest::newRow("not JSON provider") << QByteArray("nonsense") << kGoodConfig << QByteArray("lacks");
        QTest::newRow("missing file")
            << providerConfiguration("config.json") << QByteArray() << QByteArray("cannot read");
        QTest::newRow("not JSON") << providerConfiguration("config.json") << QByteArray("{\"psk\":")
                                  << QByteArray("not valid JSON");
        QTest::newRow("not an object")
            << providerConfiguration("config.json") << QByteArray("[]") << QByteArray("not a JSON object");
        QTest::newRow("no psk") << providerConfiguration("config.json")
                                << QByteArray(kGoodConfig).replace("\"psk\"", "\"x\"")
                                << QByteArray("\"psk\" is missing");
        QTest::newRow("relay without port")
            << providerConfiguration("config.json")
            << QByteArray(kGoodConfig).replace("127.0.36.1:8443", "127.0.36.1")
            << QByteArray("\"relay_address\"");
        QTest::newRow("mtu 0") << providerConfiguration("config.json")
                               << QByteArray(kGoodConfig).replace("1400", "0") << QByteArray("\"tun_mtu\"");
        // The count as the string "1" is refused, so a field must have the JSON type the tunnel
        // expects and not only a value that could be read as one.
        QTest::newRow("count as text")
            << providerConfiguration("config.json")
            << QByteArray(kGoodConfig).replace("\"num_connections\":1", "\"num_connections\":\"1\"")
            << QByteArray("\"num_connections\"");
    }
    void refusesWhatItCannotUse() {
        QFETCH(QByteArray, provider);
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, reason);
        TestRoot root;
        if (!config.isEmpty())
            writeInContainer(QStringLiteral("config.json"), config);
        QProcess tunnel;
        tunnel.start(program(), {QStringLiteral("--provider-configuration"), QString::fromUtf8(provider)});
        // A refusal is a normal exit with code 1, not a crash or a signal; the ten-second wait
        // bounds a tunnel that would hang instead of exiting.
        QVERIFY(tunnel.waitForFinished(10000));
        QCOMPARE(tunnel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tunnel.exitCode(), 1);
        // "connected" on standard output is the marker that the other tests wait for, so a refused
        // tunnel must never print it.
        QVERIFY(!tunnel.readAllStandardOutput().contains("connected"));
        const QByteArray log = tunnelLog();
        // The log is printed when the check fails; the line must hold both the generic "refused: "
        // prefix and this row's reason.
        QVERIFY2(log.contains("refused: ") && log.contains(reason), log.constData());
        QVERIFY(!log.contains(kPsk));
        // A refused tunnel must not leave a heartbeat that would make the app think a tunnel is
        // up.
        QVERIFY(!platform::UserDefaults::suite(platform::kAppGroup)
                     ->contains(QStringLiteral("tunnelActiveTimestamp")));
    }

    // Each stop signal ends the tunnel cleanly, also when whoever started it had that signal ignored.
    void upWithHeartbeatUntilStopped_data() {
        QTest::addColumn<int>("stopSignal");
        QTest::addColumn<QList<int>>("ignoredAtStart");
        QTest::newRow("SIGTERM") << SIGTERM << QList<int>();
        QTest::newRow("SIGHUP") << SIGHUP << QList<int>();
        QTest::newRow("SIGTERM, started with it ignored") << SIGTERM << QList<int>{SIGTERM};
        QTest::newRow("SIGHUP, started with SIGTERM and SIGHUP ignored") << SIGHUP << QList<int>{SIGTERM, SIGHUP};
    }
    void upWithHeartbeatUntilStopped() {
        QFETCH(int, stopSignal);
        QFETCH(QList<int>, ignoredAtStart);
        TestRoot root;
        VpnProcessGuard processes(root.path());
        writeInContainer(QStringLiteral("config.json"), kGoodConfig);
        // The settings the app mirrors; the tunnel reports what it read when it comes up.
        auto shared = platform::UserDefaults::suite(platform::kAppGroup);
        QVERIFY(shared && shared->setString(QStringLiteral("selectedDNS"), QStringLiteral("adguard")) &&
                shared->setBool(QStringLiteral("killSwitch"), true) &&
                shared->setBool(QStringLiteral("bypassRussianSites"), false));
        QProcess tunnel;
        // The child starts with the row's signals ignored, so a row passes only if the tunnel
        // still stops on the signal it was sent.
        VpnProcesses::ignoreSignalsInChild(tunnel, ignoredAtStart);
        // Taken before the start so the heartbeat can be bounded on both sides with one second of
        // slack; for example, before=100.2 accepts a heartbeat from 99.2 up to a second past the
        // check's own time.
        const double before = platform::Clock::current().nowSeconds();
        tunnel.start(program(), {QStringLiteral("--provider-configuration"),
                                 QString::fromUtf8(providerConfiguration("config.json"))});
        QByteArray output;
        // Output is accumulated because each read returns only the bytes that are new, and
        // "connected" may arrive split across two reads.
        QTRY_VERIFY_WITH_TIMEOUT((output += tunnel.readAllStandardOutput()).contains("connected"), 10000);
        auto defaults = platform::UserDefaults::suite(platform::kAppGroup);
        const double heartbeat = defaults->doubleForKey(QStringLiteral("tunnelActiveTimestamp"));
        QVERIFY(heartbeat >= before - 1 && heartbeat <= platform::Clock::current().nowSeconds() + 1);
        // The log line reflects the three settings written above: adguard, killSwitch true as
        // "kill switch on", and bypassRussianSites false as "direct routing off".
        QVERIFY2(tunnelLog().contains("dns adguard, kill switch on, direct routing off"), tunnelLog().constData());

        // A return of 0 only says that the signal was delivered; the checks that follow show that
        // it was handled.
        QCOMPARE(::kill(pid_t(tunnel.processId()), stopSignal), 0);
        QVERIFY(tunnel.waitForFinished(10000));
        QCOMPARE(tunnel.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 0 means the tunnel caught the signal and shut down instead of
        // being ended by the signal's default action.
        QCOMPARE(tunnel.exitCode(), 0);
        QVERIFY2(tunnelLog().trimmed().endsWith("] stopped"), tunnelLog().constData());
        // Stopping resets the heartbeat to 0, so a stopped tunnel never looks live.
        QCOMPARE(defaults->doubleForKey(QStringLiteral("tunnelActiveTimestamp")), 0.0);
        QVERIFY(!tunnelLog().contains(kPsk));
    }

    // A mirrored value is outside input: whatever it holds, the "up" report stays one line.
    void upLineEscapesTheMirroredValues_data() {
        // The shown column is the expected escaped text: a newline becomes a backslash and n, a
        // carriage return a backslash and r, and ESC the four characters \x1b, each followed by
        // the ", kill" that comes next in the line.
        QTest::addColumn<QString>("dns");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("forged line") << QStringLiteral("adguard\n2031-01-01T00:00:00.000Z [1] stopped")
                                     << QByteArray("dns adguard\\n2031-01-01T00:00:00.000Z [1] stopped, kill");
        QTest::newRow("carriage return and escape")
            << QStringLiteral("quad9\r\x1b[2Kstopped") << QByteArray("dns quad9\\r\\x1b[2Kstopped, kill");
    }
    void upLineEscapesTheMirroredValues() {
        QFETCH(QString, dns);
        QFETCH(QByteArray, shown);
        TestRoot root;
        VpnProcessGuard processes(root.path());
        writeInContainer(QStringLiteral("config.json"), kGoodConfig);
        auto shared = platform::UserDefaults::suite(platform::kAppGroup);
        QVERIFY(shared && shared->setString(QStringLiteral("selectedDNS"), dns));
        QProcess tunnel;
        tunnel.start(program(), {QStringLiteral("--provider-configuration"),
                                 QString::fromUtf8(providerConfiguration("config.json"))});
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += tunnel.readAllStandardOutput()).contains("connected"), 10000);
        // The tunnel is stopped with a termination signal, which the heartbeat test shows ends it
        // cleanly with a "stopped" line.
        tunnel.terminate();
        QVERIFY(tunnel.waitForFinished(10000));

        const QList<QByteArray> lines = tunnelLog().trimmed().split('\n');
        // Two lines show that the embedded newline did not split the up line into a forged second
        // entry.
        QCOMPARE(lines.size(), 2); // "up" and "stopped", nothing between them
        QVERIFY2(lines.at(0).contains("] up: relay ") && lines.at(0).contains(shown), lines.at(0).constData());
        QVERIFY2(lines.at(1).endsWith("] stopped"), lines.at(1).constData());
        // No raw carriage return or ESC byte may reach the log anywhere, not only inside the up
        // line.
        QVERIFY(!tunnelLog().contains('\r') && !tunnelLog().contains('\x1b'));
    }
};

QTEST_GUILESS_MAIN(TestTunnelExtension)
#include "tst_tunnel_extension.moc"
