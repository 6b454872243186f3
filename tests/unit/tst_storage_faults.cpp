// Storage that fails or waits, on the window's thread: a full disk never empties a file nor reports a
// write that did not happen; a suite lock another process holds, a hung disk or a FIFO where a file
// belongs never holds the window; what cannot be written now is kept, read back here, and lands once
// storage comes back. The program runs itself again with a disk that can be made full or hung
// (tests/storagefaults) under its temporary folder, where its test roots are.
#include "LockHolder.h"
#include "StorageFaults.h"
#include "TestRoot.h"

#include "platform/AppGroupContainer.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DataRootGuard.h"
#include "platform/DefaultsWriter.h"
#include "platform/Keychain.h"
#include "platform/StorageOutcome.h"
#include "platform/UserDefaults.h"
#include "services/TimeManager.h"
#include "viewmodels/SettingsViewModel.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using StorageFaults::Fault;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The lines the storage code reports, as they are said.
class StorageLines {
public:
    StorageLines()
    {
        std::lock_guard lock(s_mutex);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&StorageLines::handle);
    }
    ~StorageLines() { qInstallMessageHandler(s_previous); }
    QStringList lines() const
    {
        std::lock_guard lock(s_mutex);
        return s_lines;
    }
    QStringList naming(const QString& text) const { return lines().filter(text); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QByteArray(context.category) == "braskvpn.storage") {
            std::lock_guard lock(s_mutex);
            s_lines.append(message);
        }
        s_previous(type, context, message);
    }
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// Runs `work` on this (the window's) thread. Should it still be waiting after a bound, `rescue` frees the
// storage it waits on from another thread, so the test goes on to say so instead of hanging.
bool returnsWithoutRescue(const std::function<void()>& work, const std::function<void()>& rescue)
{
    std::promise<void> returned;
    std::atomic<bool> rescued{false};
    std::thread watchdog([&, done = returned.get_future()] {
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            rescued = true;
            rescue();
        }
    });
    work();
    returned.set_value();
    watchdog.join();
    return !rescued;
}

// One way storage can keep a write from finishing, held from start() until release().
class Obstacle {
public:
    enum Kind { SuiteLocked, DiskStalled, DiskFull };
    explicit Obstacle(Kind kind) : m_kind(kind) {}
    void start()
    {
        switch (m_kind) {
        case SuiteLocked: {
            const auto shared = UserDefaults::suite(kAppGroup);
            m_lock = std::make_unique<LockHolder>(shared->directory() + QLatin1Char('/') + shared->suiteName() +
                                                  QStringLiteral(".lock"));
            QVERIFY(m_lock->holds());
            break;
        }
        case DiskStalled:
            m_fault = std::make_unique<StorageFaults::Hold>(StorageFaults::control(), Fault::Stalled);
            break;
        case DiskFull:
            m_fault = std::make_unique<StorageFaults::Hold>(StorageFaults::control(), Fault::Full);
            break;
        }
    }
    // From the watchdog's thread.
    void rescue()
    {
        if (m_lock)
            m_lock->releaseFromAnyThread();
        if (m_fault)
            m_fault->release();
    }
    void release()
    {
        if (m_lock)
            m_lock->release();
        if (m_fault)
            m_fault->release();
    }

private:
    Kind m_kind;
    std::unique_ptr<LockHolder> m_lock;
    std::unique_ptr<StorageFaults::Hold> m_fault;
};

} // namespace

class TestStorageFaults : public QObject {
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;

private slots:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::install(m_clock);
        DefaultsWriter::setReportBound(std::chrono::milliseconds(0));
    }
    void cleanup() { Clock::install(nullptr); }

    // Over a file of 100 bytes, on a disk with no room: whether the bytes are refused at once or only
    // when they are synced, the write says it failed, and why, and the old file is whole.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("fault");
        for (const int size : {100, 4096, 20480}) {
            QTest::addRow("%d bytes, write refused", size) << size << int(Fault::Full);
            QTest::addRow("%d bytes, sync refused", size) << size << int(Fault::Unsynced);
        }
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(int, fault);
        TestRoot root;
        const QString folder = root.path() + QStringLiteral("/data");
        const QString path = folder + QStringLiteral("/settings.json");
        const QByteArray old(100, 'o');
        writeFile(path, old);

        FileError error;
        bool written = true;
        {
            StorageFaults::Hold full(StorageFaults::control(), Fault(fault));
            written = writeFileAtomically(path, QByteArray(size, 'n'), &error);
        }
        QVERIFY2(!written, "a write the disk had no room for reported success");
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(error.code, ENOSPC);
        QVERIFY2(error.text.contains(path), qPrintable(error.text));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("settings.json")});
    }

    // A switch flipped while the disk is full: the settings file keeps its bytes, the switch stays as the
    // user set it (it is not taken back), the wait is reported once, and the value lands once there is room.
    void flipOnAFullDiskIsKeptUntilThereIsRoom()
    {
        TestRoot root;
        UserDefaults& standard = UserDefaults::standard();
        QVERIFY(standard.setBool(QStringLiteral("killSwitch"), false));
        const QByteArray before = fileBytes(standard.filePath());
        SettingsViewModel model;
        DefaultsWriter::waitForAll();
        QSignalSpy changed(&model, &SettingsViewModel::killSwitchChanged);
        StorageLines lines;
        {
            StorageFaults::Hold full(StorageFaults::control(), Fault::Full);
            model.setKillSwitch(true);
            QTRY_COMPARE(lines.naming(standard.filePath()).size(), 1);
            QVERIFY2(lines.lines().constFirst().contains(QStringLiteral("No space left on device")),
                     qPrintable(lines.lines().constFirst()));
            QCOMPARE(fileBytes(standard.filePath()), before);
            QCOMPARE(model.killSwitch(), true);
        }
        DefaultsWriter::waitForAll();
        QCOMPARE(standard.storedObject(QStringLiteral("killSwitch")), QVariant(true));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lines.naming(standard.filePath()).size(), 1);
    }

    // Saving the credit (as on focus loss, each minute and at the quit) while storage cannot take it:
    // the window's thread does not wait, reads here see the newest credit, and the newest credit is
    // what lands once storage comes back.
    void saveNeverWaitsForStorage_data()
    {
        QTest::addColumn<int>("obstacle");
        QTest::addColumn<QString>("waitingOn"); // the file whose write says it waits ("": a hung call says nothing)
        QTest::newRow("shared suite locked by another process")
            << int(Obstacle::SuiteLocked) << QStringLiteral("group.com.veltrano.BraskVPN.json");
        QTest::newRow("disk stalled") << int(Obstacle::DiskStalled) << QString();
        QTest::newRow("disk full") << int(Obstacle::DiskFull) << QStringLiteral("braskvpn%2Eremaining_time");
    }
    void saveNeverWaitsForStorage()
    {
        QFETCH(int, obstacle);
        QFETCH(QString, waitingOn);
        TestRoot root;
        TimeManager manager;
        UserDefaults& standard = UserDefaults::standard();
        QVERIFY(standard.setString(QStringLiteral("selectedLanguage"), QStringLiteral("german")));
        QCOMPARE(standard.object(QStringLiteral("selectedLanguage")), QVariant(QStringLiteral("german")));
        DefaultsWriter::waitForAll();
        StorageLines lines;
        Obstacle storage{Obstacle::Kind(obstacle)};
        storage.start();
        auto releaseAtEnd = qScopeGuard([&storage] { storage.release(); });

        const auto saveTwice = [&] {
            manager.setRemainingTime(500);
            manager.save();
            m_clock->advanceSeconds(1);
            manager.setRemainingTime(499);
            manager.save();
            // What was read before is what a read that cannot reach the disk gives.
            QCOMPARE(standard.object(QStringLiteral("selectedLanguage")), QVariant(QStringLiteral("german")));
        };
        QVERIFY2(returnsWithoutRescue(saveTwice, [&storage] { storage.rescue(); }),
                 "the window's thread waited for storage until it was freed");
        const auto shared = UserDefaults::suite(kAppGroup);
        QCOMPARE(Keychain::read(TimeManager::kService, TimeManager::kRemainingTimeKey).data, QByteArray("499.0"));
        QCOMPARE(shared->object(TimeManager::kRemainingTimeKey), QVariant(499.0));
        // The writer has met the obstacle, and waits.
        if (!waitingOn.isEmpty())
            QTRY_COMPARE(lines.naming(waitingOn).size(), 1);

        storage.release();
        DefaultsWriter::waitForAll();
        QCOMPARE(fileBytes(Keychain::itemPath(TimeManager::kService, TimeManager::kRemainingTimeKey)),
                 QByteArray("499.0"));
        QCOMPARE(shared->storedObject(TimeManager::kRemainingTimeKey), QVariant(499.0));
        QCOMPARE(shared->storedObject(TimeManager::kSavedAtKey), QVariant(m_clock->nowSeconds()));
    }

    // A FIFO where a settings file belongs is refused with one line: never opened blocking (which would
    // wait for a writer that never comes), never read, never written over.
    void fifoWhereSettingsBelongIsRefused()
    {
        TestRoot root;
        UserDefaults& standard = UserDefaults::standard();
        QVERIFY(QDir().mkpath(standard.directory()));
        const QByteArray fifo = QFile::encodeName(standard.filePath());
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        StorageLines lines;

        QVariant read;
        const bool unrescued = returnsWithoutRescue(
            [&] { read = standard.object(QStringLiteral("killSwitch")); },
            [&fifo] {
                // A writer that comes and goes lets a blocked open return.
                const int fd = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            });
        QVERIFY2(unrescued, "reading the settings waited on the FIFO");
        QVERIFY(!read.isValid());
        QFuture<bool> stored = standard.setValueLater(QStringLiteral("killSwitch"), true);
        DefaultsWriter::waitForAll();
        QCOMPARE(stored.result(), false);
        QVERIFY(!standard.setBool(QStringLiteral("killSwitch"), true));
        struct stat info {};
        QVERIFY(::lstat(fifo.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        QCOMPARE(lines.naming(standard.filePath()).size(), 1);
    }

    // A write that waits for its folder when the root it lies in is deleted can never land: it is dropped,
    // so a quit does not wait for it. Last: the root it holds stays lost for the rest of the process.
    void aWriteWaitingUnderADeletedRootIsDropped()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkdir(root));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(root).constData(), &info) == 0);
        DataRootGuard::hold(root, {info.st_dev, info.st_ino});
        // Its folder is missing: the write is tried again until the folder is there.
        const QString file = root + QStringLiteral("/Preferences/waiting.json");
        QFuture<bool> stored = DefaultsWriter::enqueue(
            {file}, [file] { return StorageOutcome::replaceFile(file, QByteArrayLiteral("{}")); });
        QVERIFY(!DefaultsWriter::waitForAllUntil(QDeadlineTimer(50)).files.isEmpty());
        QVERIFY(QDir(root).removeRecursively());
        QTRY_VERIFY2_WITH_TIMEOUT(stored.isFinished(), "a write under a deleted root is still waiting", 5000);
        QCOMPARE(stored.result(), false);
        QCOMPARE(DefaultsWriter::waitForAllUntil(QDeadlineTimer(0)).writes, 0);
    }
};

int main(int argc, char** argv)
{
    StorageFaults::reexecOverTemporaryFolder(argv);
    const auto removeFolder = qScopeGuard(&StorageFaults::removeTemporaryFolder);
    // A window's application: reads on its thread are the ones that must never wait.
    QGuiApplication app(argc, argv);
    TestStorageFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storage_faults.moc"
