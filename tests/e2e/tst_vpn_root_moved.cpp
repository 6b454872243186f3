// The VPN service and its tunnel live only as long as the root folder they were started for: moved or
// deleted, it takes them with it, and a launch on its old path gets a service of its own. A service
// never takes the folder that took its root's path for its own.
// Relay hosts of this file: 127.0.117.x (nothing listens there).
#include "TestRoot.h"
#include "TunnelTestSupport.h"
#include "VpnProcesses.h"

#include "platform/DataRootGuard.h"
#include "platform/DefaultsWriter.h"
#include "platform/Paths.h"
#include "platform/vpn/ServiceLink.h"
#include "platform/vpn/VPNSystem.h"
#include "services/VPNManager.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <unistd.h>

using platform::vpn::VPNStatus;

namespace {
constexpr int kTimeoutMs = 30000;
// For the helpers to end once their root is gone. They look every second; a failing wait takes three
// times this (QTRY's report), and every row must fit in one test function's time.
constexpr int kEndTimeoutMs = 15000;

QString appPath() {
    return qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/src/app/BraskVPN");
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets environment variables for one test and puts back what was there.
class EnvironmentScope {
public:
    ~EnvironmentScope() {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }
    void set(const char* name, const QString& value) {
        save(name);
        qputenv(name, QFile::encodeName(value));
    }
    void unset(const char* name) {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char* name) {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

bool allGone(const QList<pid_t>& pids) {
    return std::none_of(pids.cbegin(), pids.cend(), VpnProcesses::isAlive);
}
} // namespace

class TestVpnRootMoved : public QObject {
    Q_OBJECT

    static QStringList entriesUnder(const QString& folder) {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    static void startUp(VPNManager& vpn) {
        QSignalSpy finished(&vpn, &VPNManager::startupFinished);
        QVERIFY(finished.wait(kTimeoutMs));
        QVERIFY2(!vpn.hasLastErrorMessage(), qPrintable(vpn.lastErrorMessageText()));
    }

private slots:
    void init() { platform::vpn::VPNSystem::instance().resetForTesting(); }

    // In each layout of the runtime files: in a root of its own (BRASKVPN_ROOT/run), in a runtime folder
    // that every data root of the user shares (the default, XDG_RUNTIME_DIR), and in the data root
    // (no XDG_RUNTIME_DIR).
    void aLostRootTakesItsServiceAndTunnelWithIt_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("own root, moved") << "own root" << false;
        QTest::newRow("own root, deleted") << "own root" << true;
        QTest::newRow("shared runtime folder, moved") << "shared" << false;
        QTest::newRow("shared runtime folder, deleted") << "shared" << true;
        QTest::newRow("runtime folder in the data root, moved") << "data root" << false;
    }
    void aLostRootTakesItsServiceAndTunnelWithIt() {
        QFETCH(QString, runtime);
        QFETCH(bool, deleted);
        TestRoot test;
        EnvironmentScope environment;
        // Each row's processes carry a variable of their own in their environment.
        const char* variable = "BRASKVPN_ROOT";
        if (runtime == QLatin1String("own root")) {
            environment.set(variable, test.path() + QStringLiteral("/root"));
        } else {
            environment.unset("BRASKVPN_ROOT");
            variable = "XDG_DATA_HOME";
            environment.set(variable, test.path() + QStringLiteral("/data-home"));
            environment.set("XDG_CONFIG_HOME", test.path() + QStringLiteral("/config-home"));
            environment.unset("XDG_RUNTIME_DIR");
        }
        if (runtime == QLatin1String("shared")) {
            const QString folder = test.path() + QStringLiteral("/runtime");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            environment.set("XDG_RUNTIME_DIR", folder);
        }
        const QString value = qEnvironmentVariable(variable);
        VpnProcessGuard processes(variable, value);
        const QString root = runtime == QLatin1String("own root") ? value : platform::Paths::dataRoot();
        QVERIFY(QDir().mkpath(platform::Paths::dataRoot()));

        auto vpn = std::make_unique<VPNManager>();
        startUp(*vpn);
        QCoro::waitFor(vpn->connect(
            TunnelTestSupport::server(QStringLiteral("🇳🇱 NETHERLANDS"), QStringLiteral("127.0.117.1:8443"))));
        QTRY_COMPARE_WITH_TIMEOUT(vpn->status(), VPNStatus::Connected, kTimeoutMs);
        const QList<pid_t> service = VpnProcesses::findBy(variable, value, QStringLiteral("braskvpn-vpnd"));
        const QList<pid_t> tunnel = VpnProcesses::findBy(variable, value, QStringLiteral("braskvpn-tunnel"));
        QCOMPARE(service.size(), 1);
        QCOMPARE(tunnel.size(), 1);
        // The app quits as its root goes (its own tests show that); here it has gone just before.
        vpn.reset();
        platform::vpn::VPNSystem::instance().resetForTesting();
        platform::DefaultsWriter::waitForAll();

        if (deleted)
            QTRY_VERIFY(QDir(root).removeRecursively()); // again if a write lands while it goes
        else
            QVERIFY(QDir().rename(root, root + QStringLiteral(".old")));
        QTRY_VERIFY2_WITH_TIMEOUT(allGone(service + tunnel),
                                  "the VPN service or its tunnel outlived the root they were started for",
                                  kEndTimeoutMs);
        QVERIFY2(!QFileInfo::exists(root), qPrintable(entriesUnder(root).join(QLatin1Char('\n'))));

        // A launch on the old path: a service of its own, which keeps its profiles in the new root.
        QVERIFY(QDir().mkpath(platform::Paths::dataRoot()));
        vpn = std::make_unique<VPNManager>();
        startUp(*vpn);
        QTRY_VERIFY_WITH_TIMEOUT(TunnelTestSupport::storedAppProfile(), kTimeoutMs);
        const QList<pid_t> next = VpnProcesses::findBy(variable, value, QStringLiteral("braskvpn-vpnd"));
        QCOMPARE(next.size(), 1);
        QVERIFY(!service.contains(next.first()));
        vpn.reset();
    }

    // The real app passes its roots to the service it starts, whatever bytes their paths hold; the
    // service serves the root and goes when the root is moved away.
    void theAppsServiceServesAnyRootPathAndEndsWithIt_data() {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("plain name") << QStringLiteral("root");
        QTest::newRow("name with a newline") << QStringLiteral("new\nline");
    }
    void theAppsServiceServesAnyRootPathAndEndsWithIt() {
        QFETCH(QString, folderName);
        TestRoot root(folderName);
        root.writeDeployment(QStringLiteral("127.0.117.2"), QStringLiteral("127.0.117.3"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.117.4:9443")}});
        VpnProcessGuard processes(root.path());
        QProcess app;
        app.setProgram(appPath());
        // A process group of its own, as every app a test stops or kills.
        app.setChildProcessModifier([] { ::setpgid(0, 0); });
        auto stopApp = qScopeGuard([&app] {
            app.kill();
            app.waitForFinished(5000);
        });
        app.start();
        QVERIFY(app.waitForStarted(kTimeoutMs));
        const bool settled = QTest::qWaitFor(
            [&app] { return TunnelTestSupport::storedAppProfile() || app.state() != QProcess::Running; },
            kTimeoutMs);
        QVERIFY2(settled && TunnelTestSupport::storedAppProfile(),
                 (app.readAllStandardError() + readFile(platform::vpn::ServiceLink::logPath())).constData());
        const QList<pid_t> service = VpnProcesses::find(root.path(), QStringLiteral("braskvpn-vpnd"));
        QCOMPARE(service.size(), 1);

        QVERIFY(QDir().rename(root.path(), root.path() + QStringLiteral(".old")));
        QVERIFY(app.waitForFinished(kTimeoutMs));
        QTRY_VERIFY2_WITH_TIMEOUT(allGone(service), "the VPN service outlived its root", kEndTimeoutMs);
    }

    // Last: from here on this process holds a root that is gone, and passes it on to what it starts.
    void aServiceStartedAfterTheRootMovedWritesNothingInItsPlace() {
        TestRoot root;
        VpnProcessGuard processes(root.path());
        QVERIFY(QDir().mkpath(platform::Paths::dataRoot()));
        // This process plays the app: it holds its root, and the service it starts inherits that.
        platform::DataRootGuard::holdCurrent();

        // The root moves away and a new folder takes its path before the service gets going.
        const QString moved = root.path() + QStringLiteral(".old");
        const auto removeMoved = qScopeGuard([&moved] { QDir(moved).removeRecursively(); });
        QVERIFY(QDir().rename(root.path(), moved));
        QVERIFY(QDir().mkpath(root.path()));

        QProcess service;
        auto stopService = qScopeGuard([&service] {
            service.kill();
            service.waitForFinished();
        });
        service.setStandardInputFile(QProcess::nullDevice());
        service.start(platform::vpn::findHelperExecutable(QStringLiteral("braskvpn-vpnd"), nullptr), {});
        QVERIFY(service.waitForStarted());
        QVERIFY2(service.waitForFinished(15000), "the service went on in the folder that took its root's path");
        QCOMPARE(service.exitCode(), 1);
        QVERIFY2(entriesUnder(root.path()).isEmpty(), qPrintable(entriesUnder(root.path()).join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestVpnRootMoved)
#include "tst_vpn_root_moved.moc"
