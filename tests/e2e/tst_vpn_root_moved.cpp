// The VPN service holds the root folders of the app that started it, even when the root was moved while
// the service was starting: it never takes the folder that took the root's path for its own.
#include "TestRoot.h"
#include "VpnProcesses.h"

#include "platform/DataRootGuard.h"
#include "platform/Paths.h"
#include "platform/vpn/VPNSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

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

private slots:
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
