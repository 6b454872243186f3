// The real BraskVPN executable (offscreen) on storage that is locked, full, hung, or has a FIFO where a
// settings file belongs: its window's thread keeps answering (a second launch is handed over), a quit
// ends within its bound with one line naming what was not written, and no settings file loses its bytes.
// Relay hosts of this file: 127.0.64.x (nothing listens there; the app only probes them).
#include "LaunchedApps.h"
#include "LockHolder.h"
#include "StorageFaults.h"
#include "TestRoot.h"
#include "VpnProcesses.h"

#include "platform/AppGroupContainer.h"
#include "platform/Keychain.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "services/TimeManager.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

namespace {
constexpr int kStartTimeoutMs = 30000;
// Longer than the app's own wait for an answer from the first launch.
constexpr int kHandOverTimeoutMs = 20000;
// Longer than the bound a quit gives queued writes.
constexpr int kQuitTimeoutMs = 20000;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process id the single-instance lock file names (its first line).
qint64 rootHolder()
{
    return readFile(platform::SingleInstance::lockPath()).split('\n').constFirst().trimmed().toLongLong();
}

QString sharedSuitePath()
{
    return platform::UserDefaults(platform::kAppGroup).filePath();
}

double storedSavedAt()
{
    const auto item = platform::Keychain::read(TimeManager::kService, TimeManager::kSavedAtKey);
    return item.found() ? TimeManager::parseDouble(QString::fromUtf8(item.data)).value_or(0) : 0;
}

// The credit's mirror in the shared suite, which the tunnel reads and the start-up falls back to.
bool sharedSavedAtStored()
{
    return platform::UserDefaults(platform::kAppGroup).storedObject(TimeManager::kSavedAtKey).isValid();
}

double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

QList<QByteArray> linesNaming(const QByteArray& output, const QString& path, const QByteArray& saying = {})
{
    QList<QByteArray> found;
    for (const QByteArray& line : output.split('\n')) {
        if (line.contains(QFile::encodeName(path)) && line.contains(saying))
            found << line;
    }
    return found;
}

// The quit's one line on what it could not write (a line on a write that waits may come before it).
QList<QByteArray> givenUp(const QByteArray& output, const QString& path)
{
    return linesNaming(output, path, "gave up");
}
} // namespace

class TestStorageUnderApp : public QObject {
    Q_OBJECT

    LaunchedApps m_apps;

    QProcess* launch(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        return m_apps.launch(environment);
    }

    // Launched and holding the root (past that, a second launch asks it rather than taking the root).
    QProcess* launchAndWaitForRoot(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess* app = launch(environment);
        if (!app)
            return nullptr;
        const bool holds = QTest::qWaitFor(
            [&] { return rootHolder() == app->processId() || app->state() != QProcess::Running; }, kStartTimeoutMs);
        return holds && app->state() == QProcess::Running ? app : nullptr;
    }

    // A second launch is answered only by a first one whose window's thread runs.
    void secondLaunchIsHandedOver()
    {
        QProcess* second = launch();
        QVERIFY(second);
        QVERIFY(second->waitForFinished(kHandOverTimeoutMs));
        QVERIFY2(second->exitStatus() == QProcess::NormalExit && second->exitCode() == 0,
                 second->readAllStandardError().constData());
    }

    static void quit(QProcess* app, int expectedExitCode)
    {
        QVERIFY(::kill(pid_t(app->processId()), SIGTERM) == 0);
        endsWithin(app, expectedExitCode);
    }

    static void endsWithin(QProcess* app, int expectedExitCode)
    {
        QVERIFY2(app->waitForFinished(kQuitTimeoutMs), "the quit did not end within its bound");
        QVERIFY2(app->exitStatus() == QProcess::NormalExit, "ended by the signal itself");
        QCOMPARE(app->exitCode(), expectedExitCode);
    }

    static void writeDeployment(TestRoot& root)
    {
        root.writeDeployment(QStringLiteral("127.0.64.1"), QStringLiteral("127.0.64.2"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.64.3:9443")}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(LaunchedApps::appPath()).isExecutable(), qPrintable(LaunchedApps::appPath()));
    }

    void cleanup() { m_apps.killAll(); }

    // Another process holds the shared suite's lock from before the start: the window's thread runs
    // all the same. Let go while the app runs, the credit it saved lands; held to the end, the quit gives
    // the write up after its bound and says so in one line.
    void runsWhileTheSharedSuiteIsLocked_data()
    {
        QTest::addColumn<bool>("letGoBeforeTheQuit");
        QTest::newRow("held to the end") << false;
        QTest::newRow("let go while the app runs") << true;
    }
    void runsWhileTheSharedSuiteIsLocked()
    {
        QFETCH(bool, letGoBeforeTheQuit);
        TestRoot root;
        writeDeployment(root);
        VpnProcessGuard vpnProcesses(root.path());
        auto stopApps = qScopeGuard([this] { cleanup(); });
        const QString suite = sharedSuitePath();
        QVERIFY(QDir().mkpath(QFileInfo(suite).path()));
        LockHolder tunnel(QFileInfo(suite).path() + QLatin1Char('/') + platform::kAppGroup + QStringLiteral(".lock"));
        QVERIFY(tunnel.holds());

        QProcess* app = launchAndWaitForRoot();
        QVERIFY(app);
        secondLaunchIsHandedOver();
        QVERIFY(!QFile::exists(suite));

        if (letGoBeforeTheQuit) {
            tunnel.release();
            QTRY_VERIFY_WITH_TIMEOUT(sharedSavedAtStored(), kStartTimeoutMs);
            const double signalled = nowSeconds();
            quit(app, 0);
            QVERIFY(storedSavedAt() >= signalled);
            return;
        }
        quit(app, 1);
        const QByteArray errors = app->readAllStandardError();
        QVERIFY2(givenUp(errors, suite).size() == 1, errors.constData());
    }

    // Storage that fails or hangs under a running app: the quit still ends within its bound, says in
    // one line what it could not write, and the shared settings file (which the tunnel reads) keeps its
    // bytes.
    void quitEndsWithinItsBoundWhateverStorageDoes_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("disk full") << int(StorageFaults::Fault::Full);
        QTest::newRow("disk stalled") << int(StorageFaults::Fault::Stalled);
    }
    void quitEndsWithinItsBoundWhateverStorageDoes()
    {
        QFETCH(int, fault);
        TestRoot root;
        writeDeployment(root);
        VpnProcessGuard vpnProcesses(root.path());
        auto stopApps = qScopeGuard([this] { cleanup(); });
        const QString control = root.path() + QStringLiteral("/faults");
        QVERIFY(QDir().mkpath(control));

        const double since = nowSeconds();
        QProcess* app = launchAndWaitForRoot(StorageFaults::applied(platform::Paths::dataRoot(), control));
        QVERIFY(app);
        // Past its start-up save, the shared suite holds the credit's mirror.
        QTRY_VERIFY_WITH_TIMEOUT(storedSavedAt() >= since && sharedSavedAtStored(), kStartTimeoutMs);

        QByteArray suiteBefore;
        {
            StorageFaults::Hold storage(control, StorageFaults::Fault(fault));
            QVERIFY(::kill(pid_t(app->processId()), SIGTERM) == 0);
            // Once the fault has held up a write of the app, nothing more lands: what the file holds then
            // is what it must keep.
            QTRY_VERIFY_WITH_TIMEOUT(storage.met() || app->state() != QProcess::Running, kQuitTimeoutMs);
            QVERIFY(storage.met());
            suiteBefore = readFile(sharedSuitePath());
            endsWithin(app, 1);
        }
        const QByteArray errors = app->readAllStandardError();
        QVERIFY2(givenUp(errors, sharedSuitePath()).size() == 1, errors.constData());
        QCOMPARE(readFile(sharedSuitePath()), suiteBefore);
        QVERIFY(sharedSavedAtStored());
    }

    // A FIFO where the app's settings file belongs: refused in one line, never opened blocking, so the
    // window's thread runs and the quit is the usual one.
    void fifoWhereTheSettingsBelongIsRefused()
    {
        TestRoot root;
        writeDeployment(root);
        VpnProcessGuard vpnProcesses(root.path());
        auto stopApps = qScopeGuard([this] { cleanup(); });
        const QString settings = platform::UserDefaults(platform::UserDefaults::standardSuiteName()).filePath();
        QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
        QVERIFY(::mkfifo(QFile::encodeName(settings).constData(), 0600) == 0);

        QProcess* app = launchAndWaitForRoot();
        QVERIFY(app);
        secondLaunchIsHandedOver();
        quit(app, 0);
        const QByteArray errors = app->readAllStandardError();
        QVERIFY2(linesNaming(errors, settings).size() == 1, errors.constData());
        struct stat info {};
        QVERIFY(::lstat(QFile::encodeName(settings).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
    }
};

QTEST_GUILESS_MAIN(TestStorageUnderApp)
#include "tst_storage_under_app.moc"
