// ProcessLock on a lock file or folder left with odd modes or owners, taken as a plain user, and the one
// rule for the roots' folders and the files others create by name there (Paths). Root's access ignores
// mode bits, so when the test runs as root each case runs in a child process that has dropped to an
// unprivileged uid first; the folder is that user's, as a user's runtime folder is. The whole test runs
// under an NFS client's locking rules (an exclusive lock needs a descriptor opened for writing).
#include "NfsLockRules.h"
#include "platform/Paths.h"
#include "platform/ProcessLock.h"

#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Not the test's own uid and no one else's on a test machine ("nobody").
constexpr uid_t kPlainUser = 65534;

struct Outcome {
    int result = -1; // what the case returned, or -1 when the child could not run it
    QString error;
    qint64 pid = 0;
};

// Runs `take` in a child process as a plain user and reports what it returned and said.
Outcome asPlainUser(const std::function<int(QString*)>& take)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kPlainUser, kPlainUser, kPlainUser) != 0 ||
                                 ::setresuid(kPlainUser, kPlainUser, kPlainUser) != 0))
            ::_exit(100);
        QString error;
        const int result = take(&error);
        const QByteArray report = error.toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(channel[1], report.constData(), size_t(report.size()));
        ::_exit(result);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return {};
    }
    QByteArray report;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return {};
    return {WEXITSTATUS(status), QString::fromUtf8(report), child};
}

// Takes the lock as a plain user and reports what tryLock said.
Outcome tryLockAsPlainUser(const QString& path)
{
    return asPlainUser([&path](QString* error) {
        platform::ProcessLock lock;
        return int(lock.tryLock(path, error));
    });
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestProcessLock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(NfsLockRules::active(), "the NFS locking rules are not preloaded"); }

    // Only the owner takes a lock: in a folder of another user's, or one open to others, anyone could take
    // it first or put a file of their own there. Refused with the folder named, and nothing made there.
    void aLockFolderNotTheUsersOwn_data()
    {
        QTest::addColumn<bool>("ownedByAnother");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another user's folder") << true << 01777 << QStringLiteral("belongs to another user");
        QTest::newRow("own folder, open to others") << false << 0755 << QStringLiteral("open to other users");
        QTest::newRow("own folder, writable by the group") << false << 0770 << QStringLiteral("open to other users");
    }
    void aLockFolderNotTheUsersOwn()
    {
        QFETCH(bool, ownedByAnother);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        const bool root = ::geteuid() == 0;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // As a plain user, a folder of root's that anyone may write in stands for another user's.
        const QString folder = !root && ownedByAnother ? QStringLiteral("/tmp") : dir.path() + QStringLiteral("/run");
        if (folder != QLatin1String("/tmp")) {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)) == 0);
            if (root) {
                QVERIFY(::chown(QFile::encodeName(dir.path()).constData(), kPlainUser, kPlainUser) == 0);
                if (!ownedByAnother)
                    QVERIFY(::chown(QFile::encodeName(folder).constData(), kPlainUser, kPlainUser) == 0);
            }
        }
        const QString path = folder + QStringLiteral("/braskvpn-%1.lock").arg(::getpid());
        const auto removeLock = qScopeGuard([&path] { QFile::remove(path); });

        const Outcome outcome = tryLockAsPlainUser(path);
        QVERIFY(outcome.result >= 0);
        QCOMPARE(outcome.result, int(platform::ProcessLock::Result::Failed));
        QVERIFY2(outcome.error.contains(folder) && outcome.error.contains(reason), qPrintable(outcome.error));
        QVERIFY(!QFileInfo::exists(path));
    }

    // The roots' folders follow one rule, for the app and its VPN service alike: the user's own runtime
    // folder is closed, also when the root is a link to it; another user's is refused with a line that
    // names it, and left as it is.
    void aRuntimeFolderIsMadeOwnerOnlyOrRefused_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("ownedByAnother");
        QTest::newRow("own, open to others") << false << false;
        QTest::newRow("own, open to others, through a link") << true << false;
        QTest::newRow("another user's, through a link") << true << true;
    }
    void aRuntimeFolderIsMadeOwnerOnlyOrRefused()
    {
        QFETCH(bool, throughLink);
        QFETCH(bool, ownedByAnother);
        const bool root = ::geteuid() == 0;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The plain user's BRASKVPN_ROOT; its runtime root, base/run, is the folder or a link to it.
        const QString base = dir.path() + QStringLiteral("/base");
        const QString runtime = base + QStringLiteral("/run");
        QVERIFY(QDir().mkdir(base));
        // As a plain user, a folder of root's that anyone may write in stands for another user's.
        QString folder = !root && ownedByAnother ? QStringLiteral("/tmp") : dir.path() + QStringLiteral("/elsewhere");
        if (!throughLink)
            folder = runtime;
        if (folder != QLatin1String("/tmp")) {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        }
        if (throughLink)
            QVERIFY(QFile::link(folder, runtime));
        if (root) {
            for (const QString& own : {dir.path(), base, folder}) {
                if (own != folder || !ownedByAnother)
                    QVERIFY(::lchown(QFile::encodeName(own).constData(), kPlainUser, kPlainUser) == 0);
            }
        }
        const mode_t before = modeOf(folder);

        const Outcome outcome = asPlainUser([&base](QString* reason) {
            qputenv("BRASKVPN_ROOT", QFile::encodeName(base));
            return int(platform::Paths::ensurePrivateDir(platform::Paths::runtimeRoot(), reason));
        });
        QVERIFY(outcome.result >= 0);
        if (ownedByAnother) {
            QVERIFY2(outcome.result == int(false) && outcome.error.contains(runtime) &&
                         outcome.error.contains(QLatin1String("belongs to another user")),
                     qPrintable(outcome.error));
            QCOMPARE(modeOf(folder), before);
        } else {
            QVERIFY2(outcome.result == int(true), qPrintable(outcome.error));
            QCOMPARE(modeOf(folder), mode_t(0700));
        }
    }

    // A lock file of the user's own is repaired whatever its mode; another user's is refused, with the
    // file named and what to do, and left as it is. Nor is another user's file made ready for a child's
    // log (Paths::ensurePrivateFile), which would then write through it.
    void aLockFileOfOddModeOrOwner_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ownedByAnother");
        QTest::addColumn<bool>("asLog");
        QTest::newRow("own, 0000") << 0000 << false << false;
        QTest::newRow("own, read-only") << 0400 << false << false;
        QTest::newRow("own, write-only") << 0200 << false << false;
        QTest::newRow("another user's, 0600") << 0600 << true << false;
        QTest::newRow("another user's, 0666") << 0666 << true << false;
        QTest::newRow("another user's, 0666, as a log") << 0666 << true << true;
    }
    void aLockFileOfOddModeOrOwner()
    {
        QFETCH(int, mode);
        QFETCH(bool, ownedByAnother);
        QFETCH(bool, asLog);
        const bool root = ::geteuid() == 0;
        if (ownedByAnother && !root)
            QSKIP("giving a file to another user takes root");
        const uid_t user = root ? kPlainUser : ::geteuid();
        const gid_t group = root ? kPlainUser : ::getegid();

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + QStringLiteral("/run");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        if (root) {
            QVERIFY(::chown(QFile::encodeName(dir.path()).constData(), user, group) == 0);
            QVERIFY(::chown(QFile::encodeName(folder).constData(), user, group) == 0);
        }
        const QString path = folder + QStringLiteral("/app.lock");
        const QByteArray name = QFile::encodeName(path);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("4242\n") == 5);
        }
        // As root the file stays root's: another user's to the plain user the case runs as.
        if (root && !ownedByAnother)
            QVERIFY(::chown(name.constData(), user, group) == 0);
        QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);

        const Outcome outcome =
            asLog ? asPlainUser([&path](QString*) { return int(platform::Paths::ensurePrivateFile(path)); })
                  : tryLockAsPlainUser(path);
        QVERIFY(outcome.result >= 0);
        struct stat info {};
        QVERIFY(::lstat(name.constData(), &info) == 0);
        if (asLog) {
            QCOMPARE(outcome.result, int(false));
            QCOMPARE(info.st_mode & 07777, mode_t(mode));
            QCOMPARE(readFile(path), QByteArray("4242\n"));
        } else if (ownedByAnother) {
            QCOMPARE(outcome.result, int(platform::ProcessLock::Result::Failed));
            QVERIFY2(outcome.error.contains(path) && outcome.error.contains(QLatin1String("another user")) &&
                         outcome.error.contains(QLatin1String("remove it")),
                     qPrintable(outcome.error));
            QCOMPARE(info.st_mode & 07777, mode_t(mode));
            QCOMPARE(readFile(path), QByteArray("4242\n"));
        } else {
            QVERIFY2(outcome.result == int(platform::ProcessLock::Result::Acquired), qPrintable(outcome.error));
            QCOMPARE(info.st_mode & 07777, mode_t(0600));
            QCOMPARE(info.st_uid, user);
            QCOMPARE(readFile(path), QByteArray::number(outcome.pid) + '\n');
        }
    }
};

int main(int argc, char** argv)
{
    NfsLockRules::reexecUnderRules(argv);
    QCoreApplication app(argc, argv);
    TestProcessLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_process_lock.moc"
