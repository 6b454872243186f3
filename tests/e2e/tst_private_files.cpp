// Everything BraskVPN keeps under its data and runtime roots is owner-only (folders 0700, files 0600),
// whatever the umask: checked by walking a test root after a real run of the app's models, the VPN
// service and the tunnel extension. Loopback relays on 127.88.x.y.
#include "HomeHarness.h"
#include "LoopbackBlock.h"
#include "RelayFixture.h"

#include "platform/AppLifecycle.h"
#include "platform/Paths.h"

#include <QDirIterator>
#include <QtTest>
#include <sys/stat.h>

using platform::vpn::VPNStatus;

namespace {
constexpr int kTimeoutMs = 15000;

// Every path under `folder` whose mode is not owner-only, with its mode.
QStringList openToOthers(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths{folder};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : std::as_const(paths)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue; // gone meanwhile (a temporary file)
        const mode_t mode = info.st_mode & 07777;
        const bool ok = S_ISDIR(info.st_mode)    ? mode == 0700
                        : S_ISREG(info.st_mode)  ? mode == 0600
                        : S_ISSOCK(info.st_mode) ? (mode & 077) == 0
                                                 : false;
        if (!ok)
            found << QStringLiteral("%1 %2").arg(QString::number(info.st_mode, 8), path);
    }
    return found;
}
} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

private slots:
    void everythingUnderTheRootsIsOwnerOnly() {
        const mode_t previousUmask = ::umask(022); // the usual one, and what the children inherit
        LoopbackBlock block(88);
        HomeHarness home(block.hostText(1), block.hostText(2));
        RelayFixture relays;
        QString error;
        QVERIFY2(relays.addRelay(block.host(1), &error), qPrintable(error));
        QVERIFY2(relays.addRelay(block.host(2), &error), qPrintable(error));
        // Left by an older version: folders of ours open to others are closed at start-up.
        const QString data = platform::Paths::dataRoot();
        QVERIFY(QDir().mkpath(data + QStringLiteral("/AppGroups")));
        QVERIFY(::chmod(QFile::encodeName(data).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(data + QStringLiteral("/AppGroups")).constData(), 0755) == 0);

        home.start();
        QVERIFY(home.ready());
        home.model->toggleConnection();
        QTRY_VERIFY_WITH_TIMEOUT(home.model->isConnected(), kTimeoutMs);
        platform::AppLifecycle::shared().notifyWillResignActive();
        platform::AppLifecycle::shared().notifyDidBecomeActive();
        home.model->toggleConnection();
        QTRY_COMPARE_WITH_TIMEOUT(home.vpn->status(), VPNStatus::Disconnected, kTimeoutMs);
        ::umask(previousUmask);

        const QStringList open =
            openToOthers(data) + openToOthers(platform::Paths::runtimeRoot());
        QVERIFY2(open.isEmpty(), qPrintable(open.join(QLatin1Char('\n'))));
        // The walk saw the files that matter.
        for (const QString& path : {data + QStringLiteral("/AppGroups"), data + QStringLiteral("/Keychain"),
                                    platform::Paths::runtimeRoot() + QStringLiteral("/vpnd.lock"),
                                    platform::Paths::runtimeRoot() + QStringLiteral("/logs/vpnd.log"),
                                    platform::Paths::runtimeRoot() + QStringLiteral("/logs/tunnel.log")})
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }
};

QTEST_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
