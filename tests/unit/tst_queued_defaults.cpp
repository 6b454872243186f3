// Defaults writes queued for the writer thread: read back at once, written in order (a value that
// changes again while it waits is written once, with its newest value), dropped when the store refuses
// them, and all written before the process ends.
#include "TestRoot.h"
#include "platform/AppGroupContainer.h"
#include "platform/DefaultsWriter.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <future>

using platform::DefaultsWriter;
using platform::UserDefaults;

class TestQueuedDefaults : public QObject {
    Q_OBJECT
private slots:
    void readAtOnceAndWrittenInOrder()
    {
        TestRoot root;
        UserDefaults& standard = UserDefaults::standard();
        const QString key = QStringLiteral("count");
        // Each probe runs on the writer after the write queued just before it, and reads the file.
        QVariantList seen;
        const auto probe = [&seen, name = standard.suiteName(), dir = standard.directory(), key] {
            seen.append(UserDefaults(name, dir).storedObject(key));
            return true;
        };
        for (qint64 i = 0; i < 50; ++i) {
            standard.setValueLater(key, i);
            QCOMPARE(standard.object(key), QVariant(i));
            DefaultsWriter::enqueue({}, probe);
        }
        DefaultsWriter::waitForAll();
        // Each probe finds the value queued before it, or a newer one that took the waiting write's place;
        // never an older one.
        QCOMPARE(seen.size(), 50);
        for (qint64 i = 0; i < 50; ++i) {
            QVERIFY2(seen.at(i).toLongLong() >= i,
                     qPrintable(QStringLiteral("probe %1 found %2").arg(i).arg(seen.at(i).toLongLong())));
            QVERIFY(i == 0 || seen.at(i).toLongLong() >= seen.at(i - 1).toLongLong());
        }
        QCOMPARE(UserDefaults(standard.suiteName()).object(key), QVariant(qint64(49)));
    }

    void refusedWriteIsDroppedAndTheFileReadsAgain()
    {
        TestRoot root;
        UserDefaults& standard = UserDefaults::standard();
        const QString key = QStringLiteral("count");
        QVERIFY(standard.setInteger(key, 1));
        // A folder where the lock file belongs: the write cannot take the lock.
        const QString lock = standard.directory() + QLatin1Char('/') + standard.suiteName() + QStringLiteral(".lock");
        QVERIFY(QFile::remove(lock) && QDir().mkpath(lock));
        QFuture<bool> refused;
        {
            // The writer is held back while the queued value is read: otherwise it may refuse the write
            // and drop the value first. It goes on as this block ends, however the block ends.
            std::promise<void> release;
            const auto releaseAtEnd = qScopeGuard([&release] { release.set_value(); });
            DefaultsWriter::enqueue({}, [held = release.get_future().share()] {
                held.wait();
                return true;
            });
            refused = standard.setValueLater(key, 2);
            QCOMPARE(standard.object(key), QVariant(qint64(2)));
            QVERIFY(!refused.isFinished());
        }
        DefaultsWriter::waitForAll();
        QVERIFY(refused.isFinished());
        QCOMPARE(refused.result(), false);
        QCOMPARE(standard.object(key), QVariant(qint64(1)));
    }

    // A write that hangs (a suite's lock that another process never lets go) holds a bounded wait only
    // until its deadline, which then names every file whose write is not done, the running one included.
    void boundedWaitNamesWhatIsNotWritten()
    {
        TestRoot root;
        const QString held = root.path() + QStringLiteral("/held.json");
        const QString later = root.path() + QStringLiteral("/later.json");
        std::promise<void> release;
        auto releaseAtEnd = qScopeGuard([&release] { release.set_value(); });
        DefaultsWriter::enqueue({held}, [gate = release.get_future().share()] {
            gate.wait();
            return true;
        });
        DefaultsWriter::enqueue({later, held}, [] { return true; });
        DefaultsWriter::enqueue({}, [] { return true; });

        const DefaultsWriter::Unwritten unwritten = DefaultsWriter::waitForAllUntil(QDeadlineTimer(0));
        QCOMPARE(unwritten.writes, 3);
        QCOMPARE(unwritten.files, QStringList({held, later}));

        releaseAtEnd.dismiss();
        release.set_value();
        QCOMPARE(DefaultsWriter::waitForAllUntil(QDeadlineTimer(QDeadlineTimer::Forever)).writes, 0);
    }

    // Past the bound, a process whose writes hang ends anyway: with one line naming what it could not
    // write, and exit code 1, rather than waiting for them again as it returns from main.
    void processWithHungWritesEndsWithOneLine()
    {
        TestRoot root;
        QProcess peer;
        peer.start(qEnvironmentVariable("BRASKVPN_BINARY_DIR") +
                       QStringLiteral("/tests/helpers/braskvpn_defaults_peer"),
                   {QStringLiteral("queue-stuck"), QStringLiteral("stuck")});
        auto stopPeer = qScopeGuard([&peer] {
            peer.kill();
            peer.waitForFinished();
        });
        QVERIFY(peer.waitForFinished(60000));
        QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(peer.exitCode(), 1);
        const QList<QByteArray> lines = peer.readAllStandardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        const QString line = QString::fromUtf8(lines.first());
        QVERIFY2(line.contains(QStringLiteral("2 queued settings write(s)")), qPrintable(line));
        QVERIFY2(line.contains(UserDefaults(QStringLiteral("stuck")).filePath()), qPrintable(line));
    }

    // A process that returns from main with writes still queued loses none of them.
    void queuedWritesOutliveMain()
    {
        TestRoot root;
        QProcess peer;
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(qEnvironmentVariable("BRASKVPN_BINARY_DIR") +
                       QStringLiteral("/tests/helpers/braskvpn_defaults_peer"),
                   {QStringLiteral("queue"), QStringLiteral("peer."), QStringLiteral("200")});
        QVERIFY(peer.waitForFinished(60000));
        QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(peer.exitCode(), 0);
        const auto shared = UserDefaults::suite(platform::kAppGroup);
        QVERIFY(shared);
        for (qint64 i = 0; i < 200; ++i)
            QCOMPARE(shared->object(QStringLiteral("peer.") + QString::number(i)), QVariant(i));
    }

    // Each write meets a corrupt file, reports it once and keeps a copy: what that report sets up on the
    // first write must still be there for the writes that drain as the peer returns from main.
    void queuedWritesOverCorruptFilesOutliveMain()
    {
        TestRoot root;
        constexpr qint64 kSuites = 50;
        const QString prefix = QStringLiteral("corrupt.");
        const QString directory = UserDefaults::standard().directory();
        QVERIFY(QDir().mkpath(directory));
        for (qint64 i = 0; i < kSuites; ++i) {
            QFile file(directory + QLatin1Char('/') + prefix + QString::number(i) + QStringLiteral(".json"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not json") == 8);
        }
        QProcess peer;
        peer.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        peer.start(qEnvironmentVariable("BRASKVPN_BINARY_DIR") +
                       QStringLiteral("/tests/helpers/braskvpn_defaults_peer"),
                   {QStringLiteral("queue-suites"), prefix, QString::number(kSuites)});
        QVERIFY(peer.waitForFinished(60000));
        QVERIFY2(peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0,
                 peer.readAllStandardError().right(2000).constData());
        for (qint64 i = 0; i < kSuites; ++i) {
            const UserDefaults suite(prefix + QString::number(i), directory);
            QCOMPARE(suite.object(QStringLiteral("value")), QVariant(i));
            QVERIFY(QFileInfo::exists(suite.filePath() + QStringLiteral(".corrupt")));
        }
    }
};

QTEST_GUILESS_MAIN(TestQueuedDefaults)
#include "tst_queued_defaults.moc"
