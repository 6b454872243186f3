// The real BraskVPN executable launched twice on one data root (offscreen): the second launch hands over
// to the first and exits before it makes any model, so only one process ever counts the credit down.
// Every launch runs under an NFS client's locking rules, as on a home folder on NFS.
// Relay hosts of this file: 127.0.61.x (nothing listens there; the app only probes them).
#include "NfsLockRules.h"
#include "TestRoot.h"
#include "TunnelTestSupport.h"
#include "VpnProcesses.h"

#include "platform/Keychain.h"
#include "platform/Paths.h"
#include "platform/ProcessLock.h"
#include "platform/SingleInstance.h"
#include "platform/SocketFolder.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <memory>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kStartTimeoutMs = 30000;
// Longer than the app's own wait for an answer from the first launch.
constexpr int kHandOverTimeoutMs = 20000;
const QByteArray kRaisedLine = "another launch on this data root asked for the window";

QString appPath()
{
    return qEnvironmentVariable("BRASKVPN_BINARY_DIR") + QStringLiteral("/src/app/BraskVPN");
}

// Every file under the data and config roots with its size and content: what a second credit
// countdown, or any model of a second app, would change.
QMap<QString, QByteArray> snapshot()
{
    QMap<QString, QByteArray> files;
    for (const QString& root : {platform::Paths::dataRoot(), platform::Paths::configRoot()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files.insert(file.fileName(),
                             QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
    }
    return files;
}

// The files added, removed or changed between two snapshots.
QStringList changedFiles(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed << it.key();
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changed << it.key();
    }
    return changed;
}

// Whether every thread of the process is stopped (state T in /proc/<pid>/task/*/stat).
bool isStopped(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads) {
        QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // a thread that ended
        const QByteArray line = stat.readAll();
        const qsizetype state = line.lastIndexOf(')') + 2; // after "pid (comm) "
        if (state < 2 || state >= line.size() || line.at(state) != 'T')
            return false;
    }
    return !threads.isEmpty();
}

// The process id the lock file names (its first line).
qint64 lockHolder()
{
    QFile lock(platform::SingleInstance::lockPath());
    return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
}

// Whether a client waits to be accepted on a listening socket.
bool hasPendingConnection(int listening)
{
    pollfd waiting{listening, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The deployment of this file's relay hosts.
void writeDeployment(TestRoot& root)
{
    root.writeDeployment(QStringLiteral("127.0.61.1"), QStringLiteral("127.0.61.2"),
                         {{QStringLiteral("web_server_host"), QStringLiteral("127.0.61.3:9443")}});
}

bool hasLaunched()
{
    return platform::Keychain::read(QStringLiteral("com.veltrano.BraskVPN.time"),
                                    QStringLiteral("braskvpn.has_launched"))
        .found();
}
} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    std::vector<std::unique_ptr<QProcess>> m_processes;

    // On the test's root, or on `otherRoot` when given.
    QProcess* launch(const QString& otherRoot = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!otherRoot.isEmpty())
            environment.insert(QStringLiteral("BRASKVPN_ROOT"), otherRoot);
        return launchWith(environment);
    }

    // Under umask 000: what the app creates must be owner-only all the same. The app, or `program` that
    // starts it with `arguments`.
    QProcess* launchWith(const QProcessEnvironment& environment, const QString& program = appPath(),
                         const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(arguments);
        process->setProcessEnvironment(NfsLockRules::applied(environment));
        // In a process group of its own: a test stops some of them, and a stopped process in the test's
        // group (ctest's, shared by every test) is sent SIGHUP by the kernel when that group is orphaned
        // meanwhile (the shell that started ctest exits), which ends the app.
        process->setChildProcessModifier([] {
            ::umask(0);
            ::setpgid(0, 0);
        });
        process->start();
        if (!process->waitForStarted(kStartTimeoutMs))
            return nullptr;
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // Started, with its models made (the first launch's credit grant is written).
    void launchFirst(QProcess** started)
    {
        QProcess* first = launch();
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(hasLaunched() || first->state() != QProcess::Running, kStartTimeoutMs);
        QVERIFY2(first->state() == QProcess::Running, first->readAllStandardError().constData());
        *started = first;
    }

    // Never kill(0, ...), which signals every process of ctest's group: a finished QProcess has pid 0.
    static bool sendSignal(QProcess* process, int number)
    {
        const qint64 pid = process->processId();
        return pid > 0 && ::kill(pid_t(pid), number) == 0;
    }

    static bool finishes(QProcess* process)
    {
        return process->state() == QProcess::NotRunning || process->waitForFinished(kHandOverTimeoutMs);
    }

    // How a launch ended, for a failure message: its exit code and what it printed.
    static QByteArray outcome(QProcess* process)
    {
        if (process->state() != QProcess::NotRunning)
            return "still running";
        const QByteArray end = process->exitStatus() == QProcess::CrashExit
                                   ? QByteArray("crashed")
                                   : "exit code " + QByteArray::number(process->exitCode());
        return end + ", output: " + process->readAllStandardError();
    }

private slots:
    void initTestCase() { QVERIFY2(QFileInfo(appPath()).isExecutable(), qPrintable(appPath())); }

    void cleanup()
    {
        for (auto& process : m_processes) {
            sendSignal(process.get(), SIGCONT);
            process->kill();
            process->waitForFinished(5000);
        }
        m_processes.clear();
    }

    // Also on a root too deep for a socket address to name (the app's and the VPN service's sockets).
    void secondLaunchRaisesTheFirstAndNeverTouchesTheCredit_data()
    {
        QTest::addColumn<int>("rootLength");
        QTest::newRow("usual root") << 0;
        QTest::newRow("200-character root") << 200;
    }
    void secondLaunchRaisesTheFirstAndNeverTouchesTheCredit()
    {
        QFETCH(int, rootLength);
        TestRoot root(rootLength);
        QVERIFY(rootLength == 0 || root.path().size() == rootLength);
        root.writeDeployment(QStringLiteral("127.0.61.1"), QStringLiteral("127.0.61.2"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.61.3:9443")}});
        VpnProcessGuard vpnProcesses(root.path());
        auto stopApps = qScopeGuard([this] { cleanup(); });

        QProcess* first = nullptr;
        launchFirst(&first);
        QVERIFY(first);
        // It reached its VPN service: the start-up made the profile.
        QTRY_VERIFY_WITH_TIMEOUT(TunnelTestSupport::storedAppProfile(), kStartTimeoutMs);

        // With the first one frozen nothing else can write in the root: whatever changes is the second's.
        QVERIFY(sendSignal(first, SIGSTOP));
        // The stop lands a moment after kill() returns, and the app writes its defaults from a thread of
        // their own: take the snapshot once every thread of it has stopped.
        QTRY_VERIFY_WITH_TIMEOUT(isStopped(first->processId()), kStartTimeoutMs);
        const auto before = snapshot();
        QProcess* waiting = launch();
        QVERIFY(waiting);
        QVERIFY(finishes(waiting));
        QCOMPARE(waiting->exitStatus(), QProcess::NormalExit);
        QCOMPARE(waiting->exitCode(), 1); // the first did not answer
        QVERIFY(waiting->readAllStandardError().contains("does not answer"));
        QCOMPARE(snapshot(), before);
        QVERIFY(sendSignal(first, SIGCONT));

        // Answered: the second exits 0 and the first shows its window.
        QProcess* second = launch();
        QVERIFY(second);
        QVERIFY(finishes(second));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        QByteArray firstLog;
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first->readAllStandardError()).count(kRaisedLine) >= 1, 5000);

        // Only the one VPN service of the root, started by the first.
        QCOMPARE(VpnProcesses::find(root.path(), QStringLiteral("braskvpn-vpnd")).size(), 1);
    }

    // Another path to the root's folder (a bind mount, made in a mount namespace of the launch's own, so
    // nothing is left mounted) reaches the root's app: the launch hands over.
    void aLaunchByAnotherPathToTheRootHandsOver()
    {
        TestRoot root;
        writeDeployment(root);
        VpnProcessGuard vpnProcesses(root.path());
        auto stopApps = qScopeGuard([this] { cleanup(); });
        QTemporaryDir mountPoint;
        QVERIFY(mountPoint.isValid());
        VpnProcessGuard strayProcesses(mountPoint.path());

        QProcess* first = nullptr;
        launchFirst(&first);
        QVERIFY(first);

        // As root a mount namespace is enough; a plain user maps itself to root in a user namespace first.
        QStringList arguments;
        if (::geteuid() != 0)
            arguments << QStringLiteral("--user") << QStringLiteral("--map-root-user");
        arguments << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
                  << QStringLiteral("sh") << QStringLiteral("-c")
                  << QStringLiteral(R"(mount --bind "$0" "$1" && exec "$2")") << root.path() << mountPoint.path()
                  << appPath();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRASKVPN_ROOT"), mountPoint.path());
        QProcess* second = launchWith(environment, QStringLiteral("unshare"), arguments);
        QVERIFY(second);
        QVERIFY(finishes(second));
        QVERIFY2(second->exitStatus() == QProcess::NormalExit && second->exitCode() == 0, outcome(second).constData());
        QByteArray firstLog;
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first->readAllStandardError()).contains(kRaisedLine), 5000);
    }

    // A launch after the holder died takes the root, also when a child the holder forked keeps its lock
    // and listening socket a moment longer (until that child execs, which closes them): a socket that
    // closes without a word is no app.
    void aLaunchAfterTheHolderDiedTakesTheRoot_data()
    {
        QTest::addColumn<bool>("keptByAChild");
        QTest::newRow("killed") << false;
        QTest::newRow("lock and socket kept a moment by its child") << true;
    }
    void aLaunchAfterTheHolderDiedTakesTheRoot()
    {
        QFETCH(bool, keptByAChild);
        TestRoot root;
        root.writeDeployment(QStringLiteral("127.0.61.1"), QStringLiteral("127.0.61.2"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.61.3:9443")}});
        VpnProcessGuard vpnProcesses(root.path());
        // The apps go before their root: one still running would write in it while it is removed.
        auto stopApps = qScopeGuard([this] { cleanup(); });

        // What that child keeps: the lock and a socket that listens but never answers.
        auto keptLock = std::make_unique<platform::ProcessLock>();
        int keptSocket = -1;
        const auto closeKept = qScopeGuard([&keptSocket] {
            if (keptSocket >= 0)
                ::close(keptSocket);
        });
        if (keptByAChild) {
            QString error;
            for (const QString& folder : {platform::Paths::runtimeRoot(), platform::Paths::dataRoot()})
                QVERIFY2(platform::Paths::ensurePrivateDir(folder, &error), qPrintable(error));
            QVERIFY2(keptLock->tryLock(platform::SingleInstance::lockPath(), &error) ==
                         platform::ProcessLock::Result::Acquired,
                     qPrintable(error));
            keptSocket = platform::SocketFolder(platform::Paths::runtimeRoot())
                             .listen(platform::SingleInstance::socketName(), &error);
            QVERIFY2(keptSocket >= 0, qPrintable(error));
        } else {
            QProcess* crashed = nullptr;
            launchFirst(&crashed);
            QVERIFY(crashed);
            crashed->kill(); // leaves its lock file and socket behind
            QVERIFY(crashed->waitForFinished(5000));
            QVERIFY(QFileInfo::exists(platform::SingleInstance::lockPath()));
        }

        QProcess* next = launch();
        QVERIFY(next);
        if (keptByAChild) {
            // The launch has asked there: the child execs now.
            QTRY_VERIFY_WITH_TIMEOUT(hasPendingConnection(keptSocket) || next->state() != QProcess::Running,
                                     kStartTimeoutMs);
            ::close(std::exchange(keptSocket, -1));
            keptLock.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(lockHolder() == next->processId() || next->state() != QProcess::Running,
                                 kStartTimeoutMs);
        QVERIFY2(next->state() == QProcess::Running, outcome(next).constData());
        QCOMPARE(lockHolder(), next->processId());
        // It runs and answers the launch after it.
        QProcess* after = launch();
        QVERIFY(after);
        QVERIFY(finishes(after));
        QVERIFY2(after->exitStatus() == QProcess::NormalExit && after->exitCode() == 0, outcome(after).constData());
        QCOMPARE(next->state(), QProcess::Running);
        QByteArray nextLog;
        QTRY_VERIFY_WITH_TIMEOUT((nextLog += next->readAllStandardError()).contains(kRaisedLine), 5000);
    }

    // A launch stopped while it held the lock guard of the data root (it does for a few calls while it takes
    // app.lock) keeps no later launch waiting for good: that one says why and exits.
    void aLockGuardHeldForGoodEndsTheLaunch()
    {
        TestRoot root;
        root.writeDeployment(QStringLiteral("127.0.61.1"), QStringLiteral("127.0.61.2"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.61.3:9443")}});
        VpnProcessGuard vpnProcesses(root.path());
        QVERIFY(QDir().mkpath(platform::Paths::dataRoot()));
        QVERIFY(::chmod(QFile::encodeName(platform::Paths::dataRoot()).constData(), 0700) == 0);
        const int guard = ::open(QFile::encodeName(platform::Paths::dataRoot() + QStringLiteral("/.lock-guard")).constData(),
                                 O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(guard >= 0);
        const auto closeGuard = qScopeGuard([guard] { ::close(guard); });
        QVERIFY(::flock(guard, LOCK_EX) == 0);

        QProcess* blocked = launch();
        QVERIFY(blocked);
        QVERIFY(finishes(blocked));
        QCOMPARE(blocked->exitCode(), 1);
        QVERIFY(blocked->readAllStandardError().contains("another launch keeps it locked"));
    }

    // Whatever is deleted, replaced or renamed inside the root while an app runs, a launch on the root
    // never becomes a second app: the running app puts back its lock file and socket and stays the root's
    // app, so the launch hands over to it, even at once after the change. Only a frozen app, which cannot
    // answer, gets a launch that says so in one line and exits 1.
    void aLaunchNeverBecomesASecondAppWhateverIsDoneInsideTheRoot_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stopped");
        for (const char* change : {"lock deleted", "lock replaced by a file", "lock replaced by a link",
                                   "runtime folder renamed", "runtime folder deleted", "socket deleted",
                                   "lock and socket deleted"})
            QTest::newRow(change) << QString::fromLatin1(change) << false;
        QTest::newRow("lock and socket deleted, app stopped") << QStringLiteral("lock and socket deleted") << true;
    }
    void aLaunchNeverBecomesASecondAppWhateverIsDoneInsideTheRoot()
    {
        QFETCH(QString, change);
        QFETCH(bool, stopped);
        TestRoot root;
        root.writeDeployment(QStringLiteral("127.0.61.1"), QStringLiteral("127.0.61.2"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.61.3:9443")}});
        VpnProcessGuard vpnProcesses(root.path());
        auto stopApps = qScopeGuard([this] { cleanup(); });

        QProcess* first = nullptr;
        launchFirst(&first);
        QVERIFY(first);
        if (stopped) {
            QVERIFY(sendSignal(first, SIGSTOP));
            QTRY_VERIFY_WITH_TIMEOUT(isStopped(first->processId()), kStartTimeoutMs);
        }
        const QString lock = platform::SingleInstance::lockPath();
        const QString socket = platform::SingleInstance::socketPath();
        const QString runtime = platform::Paths::runtimeRoot();
        const QString bystander = root.path() + QStringLiteral("/bystander.txt");
        QVERIFY(writeFile(bystander, "not the app's\n"));
        if (change == QLatin1String("lock deleted")) {
            QVERIFY(QFile::remove(lock));
        } else if (change == QLatin1String("lock replaced by a file")) {
            QVERIFY(QFile::remove(lock));
            QVERIFY(writeFile(lock, "0\n"));
        } else if (change == QLatin1String("lock replaced by a link")) {
            QVERIFY(QFile::remove(lock));
            QVERIFY(QFile::link(bystander, lock));
        } else if (change == QLatin1String("runtime folder renamed")) {
            QVERIFY(QDir().rename(runtime, runtime + QStringLiteral(".old")));
        } else if (change == QLatin1String("runtime folder deleted")) {
            // Its VPN service may be adding a file meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(QDir(runtime).removeRecursively(), kStartTimeoutMs);
        } else if (change == QLatin1String("socket deleted")) {
            QVERIFY(QFile::remove(socket));
        } else {
            QVERIFY(QFile::remove(socket));
            QVERIFY(QFile::remove(lock));
        }

        // At once, before the app's own look at its root.
        QProcess* second = launch();
        QVERIFY(second);
        QVERIFY2(finishes(second), "the second launch became an app of its own");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        const QByteArray errors = second->readAllStandardError();
        if (stopped) {
            QCOMPARE(second->exitCode(), 1);
            // One line of the app's own (Qt may add lines of its own before it).
            QVERIFY2(errors.count("BraskVPN: ") == 1 && errors.contains("does not answer\n"), errors.constData());
            QVERIFY(sendSignal(first, SIGCONT));
        } else {
            QVERIFY2(second->exitCode() == 0, errors.constData());
            QByteArray firstLog;
            QTRY_VERIFY_WITH_TIMEOUT((firstLog += first->readAllStandardError()).contains(kRaisedLine), 5000);
        }
        // The app has put its lock file and socket back: a launch from anywhere finds them.
        const auto restored = [&] {
            struct stat info {};
            return lockHolder() == first->processId() &&
                   ::lstat(QFile::encodeName(socket).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
        };
        QTRY_VERIFY_WITH_TIMEOUT(restored(), kStartTimeoutMs);
        QProcess* later = launch();
        QVERIFY(later);
        QVERIFY(finishes(later));
        QVERIFY2(later->exitStatus() == QProcess::NormalExit && later->exitCode() == 0, outcome(later).constData());
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(VpnProcesses::find(root.path(), QStringLiteral("BraskVPN")), QList<pid_t>{pid_t(first->processId())});
        QCOMPARE(readFile(bystander), QByteArray("not the app's\n"));
    }

    // What a power loss, a full disk, a stray edit or a copied root leaves in the lock: the launch runs
    // all the same, owns a plain 0600 lock file, writes through no link, and answers the next launch.
    void aDamagedLockNeverKeepsALaunchOut_data()
    {
        QTest::addColumn<QString>("damage");
        for (const char* damage : {"empty", "garbage", "binary", "16 MB", "dangling link", "link to a file",
                                   "live app of another root"})
            QTest::newRow(damage) << QString::fromLatin1(damage);
    }
    void aDamagedLockNeverKeepsALaunchOut()
    {
        QFETCH(QString, damage);
        TestRoot other; // only for the live app of another root
        other.writeDeployment(QStringLiteral("127.0.61.4"), QStringLiteral("127.0.61.5"),
                              {{QStringLiteral("web_server_host"), QStringLiteral("127.0.61.6:9443")}});
        VpnProcessGuard otherProcesses(other.path());
        TestRoot root;
        root.writeDeployment(QStringLiteral("127.0.61.1"), QStringLiteral("127.0.61.2"),
                             {{QStringLiteral("web_server_host"), QStringLiteral("127.0.61.3:9443")}});
        VpnProcessGuard vpnProcesses(root.path());
        // The apps go before their roots and VPN services.
        auto stopApps = qScopeGuard([this] { cleanup(); });

        const QString lock = platform::SingleInstance::lockPath();
        QVERIFY(QDir().mkpath(QFileInfo(lock).path()));
        const QString bystander = root.path() + QStringLiteral("/bystander.txt");
        QVERIFY(writeFile(bystander, "not the app's\n"));
        const QString missing = root.path() + QStringLiteral("/missing");
        if (damage == QLatin1String("empty")) {
            QVERIFY(writeFile(lock, {}));
        } else if (damage == QLatin1String("garbage")) {
            QVERIFY(writeFile(lock, "not a pid\n\n??\n"));
        } else if (damage == QLatin1String("binary")) {
            QByteArray bytes;
            for (int i = 0; i < 4096; ++i)
                bytes.append(char(i * 7));
            QVERIFY(writeFile(lock, bytes));
        } else if (damage == QLatin1String("16 MB")) {
            QVERIFY(writeFile(lock, QByteArray(16 << 20, '7')));
        } else if (damage == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(missing, lock));
        } else if (damage == QLatin1String("link to a file")) {
            QVERIFY(QFile::link(bystander, lock));
        } else {
            // The lock file of a live app on another root, as a copied root would carry it.
            QProcess* elsewhere = launch(other.path());
            QVERIFY(elsewhere);
            const QString otherLock = other.path() + QStringLiteral("/data/app.lock");
            QTRY_VERIFY_WITH_TIMEOUT(readFile(otherLock).startsWith(QByteArray::number(elsewhere->processId())),
                                     kStartTimeoutMs);
            QVERIFY(writeFile(lock, readFile(otherLock)));
        }

        QProcess* first = nullptr;
        launchFirst(&first);
        QVERIFY(first);
        QCOMPARE(lockHolder(), first->processId());
        struct stat info {};
        QVERIFY(::lstat(QFile::encodeName(lock).constData(), &info) == 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(readFile(bystander), QByteArray("not the app's\n"));
        QVERIFY(!QFileInfo::exists(missing));

        QProcess* second = launch();
        QVERIFY(second);
        QVERIFY(finishes(second));
        QCOMPARE(second->exitCode(), 0);
        QByteArray firstLog;
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first->readAllStandardError()).contains(kRaisedLine), 5000);
    }

    // The root renamed or deleted under a running app: a launch on the old path makes a new root and runs
    // there, while the first app writes nothing more by that path (not even what it saves when it quits)
    // and quits with one line. The first app's end leaves the new one reachable.
    void aRootMovedAwayLeavesItsAppWritingNothingThere_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("stoppedMeanwhile");
        QTest::newRow("renamed") << QStringLiteral("renamed") << false;
        QTest::newRow("deleted") << QStringLiteral("deleted") << false;
        // It sees the move only once the new app runs there, with its timers due at once.
        QTest::newRow("renamed while the app is stopped") << QStringLiteral("renamed") << true;
    }
    void aRootMovedAwayLeavesItsAppWritingNothingThere()
    {
        QFETCH(QString, move);
        QFETCH(bool, stoppedMeanwhile);
        TestRoot root;
        const QString moved = root.path() + QStringLiteral(".old");
        // Its VPN processes keep the root's path in their environment wherever the folder went.
        VpnProcessGuard vpnProcesses(root.path());
        const auto removeMoved = qScopeGuard([&moved] { QDir(moved).removeRecursively(); });
        auto stopApps = qScopeGuard([this] { cleanup(); });
        writeDeployment(root);

        QProcess* first = nullptr;
        launchFirst(&first);
        QVERIFY(first);
        if (stoppedMeanwhile) {
            QVERIFY(sendSignal(first, SIGSTOP));
            QTRY_VERIFY_WITH_TIMEOUT(isStopped(first->processId()), kStartTimeoutMs);
        }
        if (move == QLatin1String("renamed"))
            QVERIFY(QDir().rename(root.path(), moved));
        else
            // Its VPN service may be adding a file meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(QDir(root.path()).removeRecursively(), kStartTimeoutMs);
        QVERIFY(QDir().mkpath(root.path()));
        writeDeployment(root);

        QProcess* second = nullptr;
        if (stoppedMeanwhile) {
            launchFirst(&second);
            QVERIFY(second);
            // Its VPN service has saved the profile: nothing of the new root's is still on its way.
            QTRY_VERIFY_WITH_TIMEOUT(TunnelTestSupport::storedAppProfile(), kStartTimeoutMs);
            QVERIFY(sendSignal(second, SIGSTOP));
            QTRY_VERIFY_WITH_TIMEOUT(isStopped(second->processId()), kStartTimeoutMs);
        }
        const auto before = snapshot();
        QVERIFY(sendSignal(first, SIGCONT) || !stoppedMeanwhile);
        QVERIFY2(finishes(first), "the first app went on with its root moved away");
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 1);
        const QByteArray errors = first->readAllStandardError();
        QVERIFY2(errors.count("BraskVPN: ") == 1 && errors.contains("moved or deleted"), errors.constData());
        const QStringList changed = changedFiles(before, snapshot());
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));

        if (!stoppedMeanwhile) {
            launchFirst(&second);
            QVERIFY(second);
        } else {
            QVERIFY(sendSignal(second, SIGCONT));
        }
        QProcess* third = launch();
        QVERIFY(third);
        QVERIFY(finishes(third));
        QCOMPARE(third->exitCode(), 0);
        QByteArray secondLog;
        QTRY_VERIFY_WITH_TIMEOUT((secondLog += second->readAllStandardError()).contains(kRaisedLine), 5000);
    }

    // Two data roots with one runtime folder (XDG_RUNTIME_DIR): each gets an app of its own, and a
    // launch on either is handed to the app of its own root.
    void rootsSharingARuntimeFolderEachGetTheirOwnApp()
    {
        TestRoot runtime;
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
        TestRoot rootA;
        TestRoot rootB;
        // An empty BRASKVPN_ROOT counts as unset, and marks the VPN processes as this test's.
        VpnProcessGuard vpnProcesses(QString{});
        auto stopApps = qScopeGuard([this] { cleanup(); });
        const auto environmentOf = [&runtime](TestRoot& root) {
            writeDeployment(root);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("BRASKVPN_ROOT"), QString());
            environment.insert(QStringLiteral("XDG_DATA_HOME"), root.path() + QStringLiteral("/share"));
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/xdg-config"));
            environment.insert(QStringLiteral("BRASKVPN_DEPLOYMENT"), root.path() + QStringLiteral("/config/deployment.json"));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            return environment;
        };
        // An app made its models on the root: its first launch's credit grant is there.
        const auto launchedOn = [](const TestRoot& root) {
            return QFileInfo::exists(root.path() + QStringLiteral("/share/BraskVPN/Keychain/com%2Eveltrano%2EBraskVPN%2Etime/"
                                                                  "braskvpn%2Ehas_launched"));
        };
        QProcess* appA = launchWith(environmentOf(rootA));
        QVERIFY(appA);
        QTRY_VERIFY_WITH_TIMEOUT(launchedOn(rootA), kStartTimeoutMs);
        QProcess* appB = launchWith(environmentOf(rootB));
        QVERIFY(appB);
        QTRY_VERIFY_WITH_TIMEOUT(launchedOn(rootB) || appB->state() != QProcess::Running, kStartTimeoutMs);
        QVERIFY2(appB->state() == QProcess::Running, "the launch on the second root did not become its app");

        QProcess* again = launchWith(environmentOf(rootB));
        QVERIFY(again);
        QVERIFY(finishes(again));
        QCOMPARE(again->exitCode(), 0);
        QByteArray logB;
        QTRY_VERIFY_WITH_TIMEOUT((logB += appB->readAllStandardError()).contains(kRaisedLine), 5000);
        QVERIFY(!appA->readAllStandardError().contains(kRaisedLine));

        // Each app saved its VPN profile through a VPN service of its own root, into that root.
        const auto profileSavedIn = [](const TestRoot& root) {
            return QFileInfo::exists(root.path() + QStringLiteral("/share/BraskVPN/VPN/profiles.json"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(profileSavedIn(rootA), kStartTimeoutMs);
        QTRY_VERIFY2_WITH_TIMEOUT(profileSavedIn(rootB), "the second root's profile went to another root's VPN service",
                                  kStartTimeoutMs);
    }

    // Read access to the root, which any user has to a folder open to all (a 0755 root), keeps no launch
    // out: a process that holds every lock read access gives (as another user when the test runs as root)
    // leaves the owner's launch to start at once.
    void readAccessAloneKeepsNoLaunchOut()
    {
        TestRoot root;
        writeDeployment(root);
        VpnProcessGuard vpnProcesses(root.path());
        auto stopApps = qScopeGuard([this] { cleanup(); });
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
        QVERIFY(QDir().mkpath(platform::Paths::dataRoot()));
        QVERIFY(::chmod(QFile::encodeName(platform::Paths::dataRoot()).constData(), 0755) == 0);

        // The blocker locks what it can open for reading and holds it until the pipe closes.
        int ready[2];
        int release[2];
        QVERIFY(::pipe2(ready, O_CLOEXEC) == 0 && ::pipe2(release, O_CLOEXEC) == 0);
        const QList<QByteArray> folders{QFile::encodeName(root.path()), QFile::encodeName(platform::Paths::dataRoot())};
        const pid_t blocker = ::fork();
        if (blocker == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                     ::setresuid(65534, 65534, 65534) != 0))
                ::_exit(100);
            char held = 0;
            for (const QByteArray& folder : folders) {
                const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
                held += char(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
            }
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &held, 1);
            char end;
            [[maybe_unused]] const ssize_t ended = ::read(release[0], &end, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        const auto endBlocker = qScopeGuard([&] {
            ::close(release[1]);
            if (blocker > 0)
                ::waitpid(blocker, nullptr, 0);
        });
        QVERIFY(blocker > 0);
        char held = 0;
        QVERIFY(::read(ready[0], &held, 1) == 1);
        ::close(ready[0]);
        QCOMPARE(int(held), int(folders.size()));

        QProcess* owner = nullptr;
        launchFirst(&owner);
        QVERIFY(owner);
    }

    // A data root that belongs to another user is refused with one line that names it; nothing is
    // started there.
    void anotherUsersRootIsRefused()
    {
        TestRoot root;
        writeDeployment(root);
        VpnProcessGuard vpnProcesses(root.path());
        // As root, a folder given to "nobody"; as a plain user, root's /tmp.
        QString theirs = QStringLiteral("/tmp");
        if (::geteuid() == 0) {
            theirs = root.path() + QStringLiteral("/theirs");
            QVERIFY(QDir().mkpath(theirs));
            QVERIFY(::chown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0);
        }
        QVERIFY(QFile::link(theirs, platform::Paths::dataRoot()));

        QProcess* refused = launch();
        QVERIFY(refused);
        QVERIFY(finishes(refused));
        QCOMPARE(refused->exitCode(), 1);
        const QByteArray errors = refused->readAllStandardError();
        QVERIFY2(errors.count("BraskVPN: ") == 1 && errors.contains("belongs to another user") &&
                     errors.contains(QFile::encodeName(platform::Paths::dataRoot())),
                 errors.constData());
        QVERIFY(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty() ||
                theirs == QLatin1String("/tmp"));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
