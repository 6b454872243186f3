/*
 * Checks that VPNManager::writeConfig turns a ServerModel into exact config.json bytes inside the
 * app group container, stores the chosen server's name under selectedServerName in the shared
 * defaults, and leaves the file and container closed to group and other. Each test builds its own
 * TestRoot first, so the container and defaults start fresh. The data rows pin which optional keys
 * appear, that connection counts are forced to 1, that tun_mtu is copied, and how strings are
 * escaped. The other tests show that a later write replaces the earlier file and that a blocked
 * container makes writeConfig throw without touching the stored name.
 */
#include "TestRoot.h"

#include "platform/AppGroupContainer.h"
#include "platform/JsonSerialization.h"
#include "platform/UserDefaults.h"
#include "services/VPNManager.h"

#include <QFile>
#include <QtTest>

namespace {
// Every row copies this connection and changes only the fields it tests; the first row shows the
// six keys writeConfig emits for it unchanged.
ServerModel::Connection base() {
    ServerModel::Connection c;
    c.name = QStringLiteral("🇳🇱 NETHERLANDS");
    c.relayAddress = QStringLiteral("127.0.34.1:8443");
    c.psk = QStringLiteral("00ff");
    c.sni = QStringLiteral("www.example.org");
    return c;
}

// Returns the marker "<missing>" when the file cannot be opened, so a missing file fails the
// QCOMPARE with a readable value rather than as empty bytes.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

class TestTunnelConfig : public QObject {
    Q_OBJECT
private slots:
    void writesTheExactBytes_data() {
        QTest::addColumn<ServerModel>("server");
        QTest::addColumn<QByteArray>("expected");

        // Expected bytes are compact, with keys in sorted order, so a row must list its keys
        // alphabetically to match.
        QTest::newRow("only the six fixed keys")
            << ServerModel(base())
            << QByteArray(
                   "{\"min_live_connections\":1,\"num_connections\":1,\"psk\":\"00ff\","
                   "\"relay_address\":\"127.0.34.1:8443\",\"sni\":\"www.example.org\",\"tun_mtu\":1400}");
        {
            // Assigning an empty string to dns makes the key appear as "dns":"" although base()
            // writes no dns key, while the same assignment to the fingerprint and registration key
            // still leaves both out.
            ServerModel::Connection c = base();
            c.dns = QString();
            c.serverFingerprint = QString();
            c.registrationPSK = QString();
            QTest::newRow("empty dns kept, empty fingerprint and key left out")
                << ServerModel(c)
                << QByteArray(
                       "{\"dns\":\"\",\"min_live_connections\":1,\"num_connections\":1,\"psk\":\"00ff\","
                       "\"relay_address\":\"127.0.34.1:8443\",\"sni\":\"www.example.org\",\"tun_mtu\":1400}");
        }
        {
            // Inputs of 4 and 3 still come out as 1 for both counts; only the MTU follows the
            // input, here 9000.
            ServerModel::Connection c = base();
            c.numConnections = 4;
            c.minLiveConnections = 3;
            c.tunMTU = 9000;
            QTest::newRow("always one connection; mtu copied")
                << ServerModel(c)
                << QByteArray(
                       "{\"min_live_connections\":1,\"num_connections\":1,\"psk\":\"00ff\","
                       "\"relay_address\":\"127.0.34.1:8443\",\"sni\":\"www.example.org\",\"tun_mtu\":9000}");
        }
        {
            // The sni holds a slash and a quote, expected as \/ and \" in the file; an MTU of 0 is
            // written as 0, unclamped.
            ServerModel::Connection c = base();
            c.sni = QStringLiteral("a/b\"c");
            c.dns = QStringLiteral("1.1.1.1");
            c.serverFingerprint = QStringLiteral("AB:CD");
            c.registrationPSK = QStringLiteral("beef");
            c.tunMTU = 0;
            QTest::newRow("all keys, escaping, mtu without bounds check")
                << ServerModel(c)
                << QByteArray("{\"dns\":\"1.1.1.1\",\"min_live_connections\":1,\"num_connections\":1,\"psk\":"
                              "\"00ff\","
                              "\"registration_psk\":\"beef\",\"relay_address\":\"127.0.34.1:8443\","
                              "\"server_fingerprint\":\"AB:CD\",\"sni\":\"a\\/b\\\"c\",\"tun_mtu\":0}");
        }
    }
    void writesTheExactBytes() {
        QFETCH(ServerModel, server);
        QFETCH(QByteArray, expected);
        TestRoot root;
        // waitForFinished makes sure the file has been written before it is read below.
        VPNManager::writeConfig(server).waitForFinished();
        // Dereferencing the optional URL relies on the write having created the container.
        const QString container = *platform::AppGroupContainer::url(platform::kAppGroup);
        QCOMPARE(readAll(container + QStringLiteral("/config.json")), expected);
        QCOMPARE(platform::UserDefaults::suite(platform::kAppGroup)
                     ->stringForKey(QStringLiteral("selectedServerName")),
                 std::optional<QString>(server.name()));
        // The file holds keys: owner-only, in an owner-only container.
        const auto groupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::WriteOther | QFile::ExeOther;
        // The user execute bit is masked in as well, so the file must be neither executable nor
        // open to group or other.
        QCOMPARE(QFile::permissions(container + QStringLiteral("/config.json")) &
                     (groupOrOther | QFile::ExeUser),
                 QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(container) & groupOrOther, QFileDevice::Permissions());
    }

    // The first write adds dns and registration_psk and the second has neither, so matching the
    // second config alone shows the file is replaced, not merged.
    void secondWriteReplacesTheFirst() {
        TestRoot root;
        ServerModel::Connection c = base();
        c.dns = QStringLiteral("9.9.9.9");
        c.registrationPSK = QStringLiteral("beef");
        VPNManager::writeConfig(ServerModel(c)).waitForFinished();
        const ServerModel second(base());
        VPNManager::writeConfig(second).waitForFinished();
        const QString path =
            *platform::AppGroupContainer::url(platform::kAppGroup) + QStringLiteral("/config.json");
        // The expected bytes come from the same builder and serializer, so this test needs no
        // literal JSON.
        QCOMPARE(readAll(path),
                 platform::JsonSerialization::sortedCompact(VPNManager::buildTunnelConfig(second)));
    }

    void withoutAContainerNothingIsWritten() {
        TestRoot root;
        auto defaults = platform::UserDefaults::suite(platform::kAppGroup);
        QVERIFY(defaults->setString(QStringLiteral("selectedServerName"), QStringLiteral("before")));
        // The container's parent is a plain file: there can be no container.
        QFile blocker(root.path() + QStringLiteral("/data/AppGroups"));
        // An empty plain file at data/AppGroups stands where the container's parent directory
        // would be created.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            // The call throws before a future is returned, so there is nothing to wait on;
            // returning normally reaches QFAIL.
            VPNManager::writeConfig(ServerModel(base()));
            QFAIL("no error");
        } catch (const platform::PlatformError& error) {
            QCOMPARE(error.domain, QStringLiteral("VPNManager"));
            QCOMPARE(error.code, 3);
            QCOMPARE(error.localizedDescription, QStringLiteral("Cannot access shared container"));
        }
        // The name stays "before", so a failed write leaves the defaults untouched.
        QCOMPARE(defaults->stringForKey(QStringLiteral("selectedServerName")),
                 std::optional<QString>(QStringLiteral("before")));
        // The failed write must also not have left a container behind.
        QVERIFY(!platform::AppGroupContainer::url(platform::kAppGroup));
    }
};

QTEST_GUILESS_MAIN(TestTunnelConfig)
#include "tst_tunnel_config.moc"
