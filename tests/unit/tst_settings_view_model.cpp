#include "NfsLockRules.h"
#include "TestRoot.h"
#include "models/DNSProvider.h"
#include "platform/AppGroupContainer.h"
#include "platform/DefaultsWriter.h"
#include "platform/UserDefaults.h"
#include "viewmodels/SettingsViewModel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <future>

using platform::UserDefaults;

namespace {

const QStringList kSettingsKeys{QStringLiteral("selectedLanguage"), QStringLiteral("autoConnect"),
                                QStringLiteral("killSwitch"), QStringLiteral("bypassRussianSites"),
                                QStringLiteral("selectedDNS")};

QString peerProgram()
{
    QString dir = qEnvironmentVariable("BRASKVPN_BINARY_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(BRASKVPN_BINARY_DIR);
    return dir + QStringLiteral("/tests/helpers/braskvpn_defaults_peer");
}

// The other process on the shared defaults. It inherits this process's BRASKVPN_ROOT; one still running
// when the test leaves (a failed check) is killed and reaped.
class Peer {
public:
    explicit Peer(const QStringList& arguments)
    {
        m_process.setProgram(peerProgram());
        m_process.setArguments(arguments);
        // As the tunnel would on a home folder on NFS: its locks need descriptors opened for writing.
        m_process.setProcessEnvironment(NfsLockRules::applied());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess& process() { return m_process; }
    bool finishedCleanly(int timeoutMs)
    {
        return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

// What the tunnel side reads from the shared suite: the mirrored keys with their stored types (and the
// two keys that must never be there, as null).
QJsonObject mirrorSeenByPeer()
{
    // The other process sees the settings once the writer thread has written them.
    platform::DefaultsWriter::waitForAll();
    Peer peer({QStringLiteral("read")});
    if (!peer.finishedCleanly(30000))
        return {};
    return QJsonDocument::fromJson(peer.process().readAllStandardOutput()).object();
}

QJsonObject expectedMirror(const QString& dns, bool bypass, bool killSwitch)
{
    return QJsonObject{{QStringLiteral("selectedDNS"), dns},
                       {QStringLiteral("bypassRussianSites"), bypass},
                       {QStringLiteral("killSwitch"), killSwitch},
                       {QStringLiteral("autoConnect"), QJsonValue()},
                       {QStringLiteral("selectedLanguage"), QJsonValue()}};
}

} // namespace

class TestSettingsViewModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QFile::exists(peerProgram()), qPrintable(peerProgram())); }

    void freshInstallReadsDefaultsAndOnlyWritesTheMirror()
    {
        TestRoot root;
        SettingsViewModel model;
        QCOMPARE(model.selectedLanguageRaw(), QStringLiteral("english"));
        QCOMPARE(model.autoConnect(), false);
        QCOMPARE(model.killSwitch(), false);
        QCOMPARE(model.bypassRussianSites(), true);
        QCOMPARE(model.selectedDNSRaw(), QStringLiteral("cloudflare"));

        QCOMPARE(mirrorSeenByPeer(), expectedMirror(QStringLiteral("cloudflare"), true, false));
        for (const QString& key : kSettingsKeys)
            QVERIFY2(!UserDefaults::standard().contains(key), qPrintable(key));
        QVERIFY(!QFile::exists(UserDefaults::standard().filePath()));
    }

    void writeStoresAtOnceNotifiesAndWaitsForTheMirror_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("language") << QByteArray("selectedLanguageRaw") << QStringLiteral("selectedLanguage")
                                  << QVariant(QStringLiteral("russian"));
        QTest::newRow("auto-connect") << QByteArray("autoConnect") << QStringLiteral("autoConnect") << QVariant(true);
        QTest::newRow("kill switch") << QByteArray("killSwitch") << QStringLiteral("killSwitch") << QVariant(true);
        QTest::newRow("bypass off") << QByteArray("bypassRussianSites") << QStringLiteral("bypassRussianSites")
                                    << QVariant(false);
        QTest::newRow("dns adguard") << QByteArray("selectedDNSRaw") << QStringLiteral("selectedDNS")
                                     << QVariant(QStringLiteral("adguard"));
    }
    void writeStoresAtOnceNotifiesAndWaitsForTheMirror()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        TestRoot root;
        SettingsViewModel model;
        const QMetaProperty meta = model.metaObject()->property(model.metaObject()->indexOfProperty(property));
        QVERIFY(meta.isValid() && meta.hasNotifySignal());
        QSignalSpy changed(&model, meta.notifySignal());

        // The tunnel side holds stale values: the mirror must be rewritten from the stored settings.
        auto shared = UserDefaults::suite(platform::kAppGroup);
        QVERIFY(shared->setString(QStringLiteral("selectedDNS"), QStringLiteral("stale")));
        QVERIFY(shared->setBool(QStringLiteral("killSwitch"), true));
        QVERIFY(shared->setBool(QStringLiteral("bypassRussianSites"), false));
        const QJsonObject stale = mirrorSeenByPeer();

        QVERIFY(meta.write(&model, value));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(UserDefaults::standard().object(key), value);
        QCOMPARE(meta.read(&model), value);
        QVERIFY(meta.write(&model, value));
        QCOMPARE(changed.count(), 1); // the same value again is no change

        // A write alone does not touch the mirror.
        QCOMPARE(mirrorSeenByPeer(), stale);

        model.syncToSharedDefaults();
        QCOMPARE(mirrorSeenByPeer(),
                 expectedMirror(model.selectedDNSRaw(), model.bypassRussianSites(), model.killSwitch()));
        if (key == QLatin1String("selectedDNS"))
            QCOMPARE(shared->stringForKey(key), QStringLiteral("adguard"));
    }

    void unknownDnsIsKeptAndMirroredUnchanged()
    {
        TestRoot root;
        QVERIFY(UserDefaults::standard().setString(QStringLiteral("selectedDNS"), QStringLiteral("opendns")));
        SettingsViewModel model;
        QCOMPARE(model.selectedDNSRaw(), QStringLiteral("opendns"));
        QVERIFY(!DNSProvider::fromRawValue(model.selectedDNSRaw()));
        QCOMPARE(mirrorSeenByPeer(), expectedMirror(QStringLiteral("opendns"), true, false));
        QCOMPARE(UserDefaults::standard().stringForKey(QStringLiteral("selectedDNS")), QStringLiteral("opendns"));
    }

    // Another instance (or process) on the standard defaults: every read goes to the store.
    void readsSeeOtherWriters()
    {
        TestRoot root;
        SettingsViewModel model;
        UserDefaults other(UserDefaults::standardSuiteName());
        QVERIFY(other.setBool(QStringLiteral("killSwitch"), true));
        QVERIFY(other.setString(QStringLiteral("selectedLanguage"), QStringLiteral("german")));
        QVERIFY(other.setBool(QStringLiteral("bypassRussianSites"), false));
        QCOMPARE(model.killSwitch(), true);
        QCOMPARE(model.selectedLanguageRaw(), QStringLiteral("german"));
        QCOMPARE(model.bypassRussianSites(), false);
        QVERIFY(other.removeObject(QStringLiteral("bypassRussianSites")));
        QCOMPARE(model.bypassRussianSites(), true);
    }

    // A store that cannot be written: the new value reads back at once, then the stored one again, and
    // observers hear of both, so a switch bound to it flips back; the tunnel's copy keeps the old value.
    void refusedWriteReadsAsStoredAgain_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("noDataRoot"); // the data root is a plain file; else the lock is a folder
        QTest::newRow("kill switch, lock taken") << QByteArray("killSwitch") << QVariant(true) << false;
        QTest::newRow("direct routing, lock taken") << QByteArray("bypassRussianSites") << QVariant(false) << false;
        QTest::newRow("dns, lock taken") << QByteArray("selectedDNSRaw") << QVariant(QStringLiteral("quad9")) << false;
        QTest::newRow("language, no data root") << QByteArray("selectedLanguageRaw")
                                                << QVariant(QStringLiteral("german")) << true;
        QTest::newRow("auto-connect, no data root") << QByteArray("autoConnect") << QVariant(true) << true;
    }
    void refusedWriteReadsAsStoredAgain()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(bool, noDataRoot);
        TestRoot root;
        if (noDataRoot) {
            QFile blocker(root.path() + QStringLiteral("/data"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        SettingsViewModel model;
        const QJsonObject mirror = mirrorSeenByPeer();
        const QMetaProperty meta = model.metaObject()->property(model.metaObject()->indexOfProperty(property));
        const QVariant stored = meta.read(&model);
        if (!noDataRoot) {
            // A folder where the store's lock file belongs: no write can take the lock.
            const UserDefaults& standard = UserDefaults::standard();
            const QString lock = standard.directory() + QLatin1Char('/') + standard.suiteName() + QStringLiteral(".lock");
            QFile::remove(lock);
            QVERIFY(QDir().mkpath(lock));
        }
        QSignalSpy changed(&model, meta.notifySignal());

        // Holding the writer back makes the moment before the refusal observable.
        std::promise<void> diskFree;
        platform::DefaultsWriter::enqueue({}, [busy = diskFree.get_future().share()] {
            busy.wait();
            return true;
        });
        QVERIFY(meta.write(&model, value));
        QCOMPARE(meta.read(&model), value);
        QCOMPARE(changed.count(), 1);
        diskFree.set_value();
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(meta.read(&model), stored);

        model.syncToSharedDefaults();
        QCOMPARE(mirrorSeenByPeer(), mirror);
        QCOMPARE(changed.count(), 2);
    }

    // The disk never holds up a change: while the writer thread is busy, a flip reads back at once and
    // its copy to the tunnel's defaults follows it in order once the writer gets to them.
    void changeReadsAtOnceAndIsWrittenInOrder()
    {
        TestRoot root;
        SettingsViewModel model;
        platform::DefaultsWriter::waitForAll();
        std::promise<void> diskFree;
        platform::DefaultsWriter::enqueue({}, [busy = diskFree.get_future().share()] {
            busy.wait();
            return true;
        });
        QSignalSpy changed(&model, &SettingsViewModel::killSwitchChanged);
        model.setKillSwitch(true);
        model.setKillSwitch(true);
        model.syncToSharedDefaults();
        QCOMPARE(model.killSwitch(), true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(UserDefaults::standard().storedObject(QStringLiteral("killSwitch")), QVariant());

        diskFree.set_value();
        QCOMPARE(mirrorSeenByPeer(), expectedMirror(QStringLiteral("cloudflare"), true, true));
        QCOMPARE(UserDefaults::standard().storedObject(QStringLiteral("killSwitch")), QVariant(true));
        QCOMPARE(model.killSwitch(), true);
        QCOMPARE(changed.count(), 1);
    }

    // The app and the tunnel write the shared suite at the same time: every key of both survives.
    void concurrentWritersLoseNothing()
    {
        TestRoot root;
        constexpr int kCount = 1000;
        Peer tunnel({QStringLiteral("write"), QStringLiteral("tunnel."), QString::number(kCount)});
        QVERIFY(tunnel.process().waitForStarted(30000));
        tunnel.process().write("go\n");
        QVERIFY(tunnel.process().waitForBytesWritten(30000));

        auto shared = UserDefaults::suite(platform::kAppGroup);
        QVERIFY(shared);
        for (int i = 0; i < kCount; ++i)
            QVERIFY(shared->setInteger(QStringLiteral("app.") + QString::number(i), i));
        QVERIFY(tunnel.finishedCleanly(120000));

        for (const char* prefix : {"app.", "tunnel."}) {
            for (int i = 0; i < kCount; ++i) {
                const QString key = QLatin1String(prefix) + QString::number(i);
                QCOMPARE(shared->object(key), QVariant(qint64(i)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSettingsViewModel)
#include "tst_settings_view_model.moc"
