/*
 * Tests the storage layer: UserDefaults suites, Keychain items, the app group container and sorted
 * JSON output. Each case that touches storage constructs a TestRoot first. One case blocks the
 * container by putting a plain file at root.path()/data, and every store then has to fail instead
 * of writing somewhere else.
 */
#include "TestRoot.h"
#include "platform/AppGroupContainer.h"
#include "platform/JsonSerialization.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <cmath>

using namespace platform;

class TestPlatformStorage : public QObject {
    Q_OBJECT
private slots:
    void defaultsKeepTypesAcrossInstances_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::newRow("bool") << QVariant(true) << int(QMetaType::Bool);
        QTest::newRow("integer") << QVariant(qint64(1234567890123)) << int(QMetaType::LongLong);
        // A plain int comes back as LongLong, so integers are widened when stored.
        QTest::newRow("int widened") << QVariant(int(7)) << int(QMetaType::LongLong);
        QTest::newRow("double") << QVariant(1712.25) << int(QMetaType::Double);
        // A whole-number double must not come back as an integer.
        QTest::newRow("whole double stays double") << QVariant(900.0) << int(QMetaType::Double);
        QTest::newRow("numeric string stays string") << QVariant(QStringLiteral("900")) << int(QMetaType::QString);
        QTest::newRow("infinity") << QVariant(INFINITY) << int(QMetaType::Double);
    }
    void defaultsKeepTypesAcrossInstances()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        TestRoot root;
        {
            // The writer goes out of scope before the reader is made, so the value has to come
            // back through a second instance.
            auto writer = UserDefaults::suite(kAppGroup);
            QVERIFY(writer);
            QVERIFY(writer->setValue(QStringLiteral("k"), value));
        }
        auto reader = UserDefaults::suite(kAppGroup);
        const QVariant back = reader->object(QStringLiteral("k"));
        QCOMPARE(back.typeId(), type);
        // Only the value is compared here, through toString, because the type was already checked
        // on the line above and may differ from the input's, as in the int row.
        QCOMPARE(back.toString(), value.toString());
    }

    void corruptDefaultsReadEmptyAndNextWriteReplaces()
    {
        TestRoot root;
        auto defaults = UserDefaults::suite(kAppGroup);
        QVERIFY(defaults->setString(QStringLiteral("a"), QStringLiteral("1")));
        // Overwrites the suite's file with invalid JSON behind the instance's back.
        QFile file(defaults->filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{ not json");
        file.close();
        // The key written before the corruption now reads as invalid, so a corrupt file reads as
        // empty rather than failing.
        QVERIFY(!defaults->object(QStringLiteral("a")).isValid());
        QVERIFY(defaults->setBool(QStringLiteral("b"), true));
        QCOMPARE(defaults->object(QStringLiteral("b")), QVariant(true));
        // The next write replaces the file, and the unreadable content is kept beside it with a
        // .corrupt suffix.
        QVERIFY(QFile::exists(defaults->filePath() + QStringLiteral(".corrupt")));
    }

    void keychainRoundTripIsOwnerOnly()
    {
        TestRoot root;
        const QString service = QStringLiteral("com.veltrano.BraskVPN.time");
        // A missing item reports ItemNotFound before anything has been written.
        QCOMPARE(Keychain::read(service, QStringLiteral("braskvpn.saved_at")).status, Keychain::Status::ItemNotFound);
        QCOMPARE(Keychain::write(service, QStringLiteral("braskvpn.saved_at"), "12.5"), Keychain::Status::Success);
        QCOMPARE(Keychain::read(service, QStringLiteral("braskvpn.saved_at")).data, QByteArray("12.5"));
        const QString path = Keychain::itemPath(service, QStringLiteral("braskvpn.saved_at"));
        // The user bits are masked out because Qt sets them for the current user. What remains
        // must be exactly owner read and write, with no owner execute and no group or other bits.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Names cannot escape the store.
        QVERIFY(Keychain::itemPath(service, QStringLiteral("../../x")).endsWith(QStringLiteral("%2E%2E%2F%2E%2E%2Fx")));
    }

    void noContainerWhenTheRootIsNotADirectory()
    {
        TestRoot root;
        // A plain file at root.path()/data makes every store below fail: the container lookup, the
        // keychain read, the suite, and both the write and the read of standard defaults.
        QFile blocker(root.path() + QStringLiteral("/data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!AppGroupContainer::url(kAppGroup).has_value());
        QVERIFY(!Keychain::read(QStringLiteral("s"), QStringLiteral("a")).found());
        QVERIFY(!UserDefaults::suite(kAppGroup));
        QVERIFY(!UserDefaults::standard().setBool(QStringLiteral("x"), true));
        QVERIFY(!UserDefaults::standard().object(QStringLiteral("x")).isValid());
    }

    void containerIsOwnerOnly()
    {
        TestRoot root;
        const auto container = AppGroupContainer::url(kAppGroup);
        QVERIFY(container);
        // Group read, other read and other execute must all be clear.
        QCOMPARE(QFile::permissions(*container) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
    }

    void sortedCompactJson()
    {
        QJsonObject object{{QStringLiteral("sni"), QStringLiteral("a/b")},
                           {QStringLiteral("dns"), QStringLiteral("1.1.1.1")},
                           {QStringLiteral("tun_mtu"), 1400},
                           {QStringLiteral("load"), 0.25},
                           {QStringLiteral("quote"), QStringLiteral("\"\\\n\x01 🇳🇱")}};
        QCOMPARE(JsonSerialization::sortedCompact(QJsonArray{object, true}),
                 QByteArray("[{\"dns\":\"1.1.1.1\",\"load\":0.25,\"quote\":\"\\\"\\\\\\n\\u0001 🇳🇱\",\"sni\":\"a\\/b\","
                            "\"tun_mtu\":1400},true]"));
        QCOMPARE(JsonSerialization::sortedCompact(QJsonArray{}), QByteArray("[]"));
    }
};

QTEST_GUILESS_MAIN(TestPlatformStorage)
#include "tst_platform_storage.moc"
