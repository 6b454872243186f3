/*
 * Tests how SubscriptionService builds its built-in server list and relay table from a deployment
 * written into a per-test root, and how writeServersFile expands a server list into the
 * servers.json array the tunnel reads. Before each test, init creates a fresh TestRoot, writes a
 * deployment with two relay hosts and builds a new service from it; cleanup destroys the service
 * before the root. Writes go through a background writer, so readServersFile waits for every
 * queued write before it reads the file from the app group container. Tests compare exact bytes
 * where key order and escaping matter, and parsed JSON where only values do.
 */
#include "TestRoot.h"
#include "platform/AppGroupContainer.h"
#include "platform/DefaultsWriter.h"
#include "platform/Deployment.h"
#include "services/SubscriptionService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// This file's relay hosts (never contacted: nothing here probes).
static const QString kHostA = QStringLiteral("127.0.103.1");
static const QString kHostB = QStringLiteral("127.0.103.2");

namespace {
// The relay address is fixed. num and minLive default to 4 and 1 and can be passed as nullopt to
// leave them absent, which the rows use to test the written defaults.
ServerModel server(const QString& name, std::optional<qint64> num = 4, std::optional<qint64> minLive = 1) {
    ServerModel::Connection c;
    c.name = name;
    c.relayAddress = QStringLiteral("10.9.8.7:9000");
    c.psk = QStringLiteral("k");
    c.sni = QStringLiteral("s");
    c.numConnections = num;
    c.minLiveConnections = minLive;
    return ServerModel(c);
}

// As the tunnel reads it, once the writer thread has written it.
QByteArray readServersFile() {
    // Without this wait the file may still hold the previous write or not exist yet.
    platform::DefaultsWriter::waitForAll();
    QFile file(*platform::AppGroupContainer::url(platform::kAppGroup) + QStringLiteral("/servers.json"));
    // A missing or unopenable file reads as empty bytes, which fails the comparison instead of
    // aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestServersFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<SubscriptionService> m_service;

private slots:
    // QtTest calls init before every test, so each test starts with a new root, the two hosts and
    // a service built from that deployment.
    void init() {
        m_root = std::make_unique<TestRoot>();
        m_root->writeDeployment(kHostA, kHostB);
        m_service = std::make_unique<SubscriptionService>(platform::Deployment::load());
    }
    // The service is released before the root, the reverse of the order in which init creates
    // them.
    void cleanup() {
        m_service.reset();
        m_root.reset();
    }

    // Each region maps to one option per host, in host order. NL pairs port 8443 with an http
    // address on 8480, and US pairs 8445 with 8481.
    void relayTableComesFromTheDeployment() {
        const QMap<QString, QList<RelayOption>> expected{
            {QStringLiteral("NL"),
             {{kHostA + ":8443", "http://" + kHostA + ":8480"},
              {kHostB + ":8443", "http://" + kHostB + ":8480"}}},
            {QStringLiteral("US"),
             {{kHostA + ":8445", "http://" + kHostA + ":8481"},
              {kHostB + ":8445", "http://" + kHostB + ":8481"}}}};
        QCOMPARE(m_service->relayOptions(), expected);
    }

    // Two fetches give equal lists and equal JSON but new ids, so each fetch builds new values.
    void builtInServersAreFreshOnEveryFetch() {
        const platform::Deployment d = platform::Deployment::load();
        const QList<ServerModel> first = QCoro::waitFor(m_service->fetchServers());
        const QList<ServerModel> second = QCoro::waitFor(m_service->fetchServers());
        QCOMPARE(first.size(), 2);
        QCOMPARE(first, second);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(first[i].id() != second[i].id());
            QCOMPARE(first[i].toJson(), second[i].toJson());
        }

        const ServerModel& nl = first[0];
        QCOMPARE(nl.name(), QStringLiteral("🇳🇱 NETHERLANDS"));
        QCOMPARE(nl.relayAddress(), kHostA + ":8443");
        QCOMPARE(nl.psk(), d.tunnelPSK);
        QCOMPARE(nl.sni(), d.tlsServerName);
        QCOMPARE(nl.dns(), QStringLiteral("1.1.1.1"));
        QCOMPARE(nl.serverFingerprint(), d.netherlands.serverFingerprint);
        QCOMPARE(nl.registrationPSK(), d.netherlands.registrationPSK);
        QCOMPARE(nl.numConnections(), 4);
        QCOMPARE(nl.minLiveConnections(), 1);
        QCOMPARE(nl.tunMTU(), 1400);
        QCOMPARE(nl.ping(), 0);
        QVERIFY(!nl.isAuto());
        QVERIFY(nl.rawJSON().isEmpty());

        const ServerModel& us = first[1];
        QCOMPARE(us.name(), QStringLiteral("🇺🇸 USA"));
        QCOMPARE(us.relayAddress(), kHostA + ":8445");
        QCOMPARE(us.psk(), d.tunnelPSK);
        QCOMPARE(us.serverFingerprint(), d.usa.serverFingerprint);
        QCOMPARE(us.registrationPSK(), d.usa.registrationPSK);
    }

    // The two built-in servers become four entries, one per relay host, NL before US. Keys come
    // out sorted and the name is never written. The whole array is compared byte for byte, so key
    // order, spacing and escaping all count.
    void builtInListGivesFourEntriesByteForByte() {
        const platform::Deployment d = platform::Deployment::load();
        m_service->writeServersFile(QCoro::waitFor(m_service->fetchServers()));
        const auto entry = [&](const QString& address, const platform::ServerDeployment& s) {
            return QStringLiteral(
                       "{\"dns\":\"1.1.1.1\",\"min_live_connections\":1,\"num_connections\":4,\"psk\":\"%1\","
                       "\"registration_psk\":\"%2\",\"relay_address\":\"%3\",\"server_fingerprint\":\"%4\","
                       "\"sni\":\"%5\",\"tun_mtu\":1400}")
                .arg(d.tunnelPSK, s.registrationPSK, address, s.serverFingerprint, d.tlsServerName);
        };
        const QString expected = QLatin1Char('[') + entry(kHostA + ":8443", d.netherlands) +
                                 QLatin1Char(',') + entry(kHostB + ":8443", d.netherlands) +
                                 QLatin1Char(',') + entry(kHostA + ":8445", d.usa) + QLatin1Char(',') +
                                 entry(kHostB + ":8445", d.usa) + QLatin1Char(']');
        QCOMPARE(readServersFile(), expected.toUtf8());
    }

    void optionalKeysAndEscaping() {
        ServerModel::Connection c;
        c.name = QStringLiteral("🇩🇪 GERMANY");
        c.relayAddress = QStringLiteral("10.0.0.9:443");
        c.psk = QStringLiteral("a/b+c==");
        c.sni = QStringLiteral("cdn.example");
        c.dns = QString(""); // present though empty: still written
        c.serverFingerprint = QString("");
        c.registrationPSK = QString("");
        m_service->writeServersFile({ServerModel(c)});
        // Of the three empty strings only dns is written; the empty server_fingerprint and
        // registration_psk are left out. The slash in the psk is escaped as \/, and the unset
        // counts come out as 4 and 1 with tun_mtu 1400.
        QCOMPARE(readServersFile(),
                 QByteArray(
                     "[{\"dns\":\"\",\"min_live_connections\":1,\"num_connections\":4,\"psk\":\"a\\/b+c==\","
                     "\"relay_address\":\"10.0.0.9:443\",\"sni\":\"cdn.example\",\"tun_mtu\":1400}]"));
    }

    // A name containing NETHERLANDS or USA, case-sensitively, is replaced by one entry per relay
    // host of that region; any other name keeps its own address, and a name containing both gets
    // the NL relays. A count of 0 or 1 becomes 1, an absent count becomes 4 and larger counts
    // stay. minLive absent or 0 becomes 1 and is not capped by the count, so num 1 with minLive 5
    // writes 1 and 5.
    void entriesPerServer_data() {
        QTest::addColumn<QList<ServerModel>>("servers");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QList<qint64>>("numConnections");
        QTest::addColumn<QList<qint64>>("minLiveConnections");

        const QString own = QStringLiteral("10.9.8.7:9000");
        const QString nlA = kHostA + ":8443", nlB = kHostB + ":8443";
        QTest::newRow("empty list") << QList<ServerModel>{} << QStringList{} << QList<qint64>{}
                                    << QList<qint64>{};
        QTest::newRow("no region: own address")
            << QList{server("🇩🇪 GERMANY")} << QStringList{own} << QList<qint64>{4} << QList<qint64>{1};
        QTest::newRow("region match is case-sensitive")
            << QList{server("🇳🇱 Netherlands")} << QStringList{own} << QList<qint64>{4} << QList<qint64>{1};
        QTest::newRow("both names belong to NL")
            << QList{server("NETHERLANDS via USA")} << QStringList{nlA, nlB} << QList<qint64>{4, 4}
            << QList<qint64>{1, 1};
        QTest::newRow("num 0 -> 1") << QList{server("X", 0)} << QStringList{own} << QList<qint64>{1}
                                    << QList<qint64>{1};
        QTest::newRow("num 1 -> 1") << QList{server("X", 1)} << QStringList{own} << QList<qint64>{1}
                                    << QList<qint64>{1};
        QTest::newRow("num absent -> 4")
            << QList{server("X", std::nullopt)} << QStringList{own} << QList<qint64>{4} << QList<qint64>{1};
        QTest::newRow("num 6 stays") << QList{server("X", 6)} << QStringList{own} << QList<qint64>{6}
                                     << QList<qint64>{1};
        QTest::newRow("minLive absent -> 1") << QList{server("X", 4, std::nullopt)} << QStringList{own}
                                             << QList<qint64>{4} << QList<qint64>{1};
        QTest::newRow("minLive 0 -> 1")
            << QList{server("X", 4, 0)} << QStringList{own} << QList<qint64>{4} << QList<qint64>{1};
        QTest::newRow("minLive 5 not limited by num")
            << QList{server("X", 1, 5)} << QStringList{own} << QList<qint64>{1} << QList<qint64>{5};
        // Servers keep their list order and each one's relays follow in host order, so the USA
        // entries come first, both with count 6.
        QTest::newRow("list order, then relay order")
            << QList{server("🇺🇸 USA", 6), server("Z"), server("NETHERLANDS")}
            << QStringList{kHostA + ":8445", kHostB + ":8445", own, nlA, nlB} << QList<qint64>{6, 6, 4, 4, 4}
            << QList<qint64>{1, 1, 1, 1, 1};
    }
    void entriesPerServer() {
        QFETCH(QList<ServerModel>, servers);
        QFETCH(QStringList, addresses);
        QFETCH(QList<qint64>, numConnections);
        QFETCH(QList<qint64>, minLiveConnections);

        m_service->writeServersFile(servers);
        const QByteArray bytes = readServersFile();
        // An empty list must be written as exactly []; the loop below then has no entries to
        // check.
        if (addresses.isEmpty())
            QCOMPARE(bytes, QByteArray("[]"));
        const QJsonArray entries = QJsonDocument::fromJson(bytes).array();
        QCOMPARE(entries.size(), addresses.size());
        for (int i = 0; i < entries.size(); ++i) {
            const QJsonObject e = entries[i].toObject();
            QCOMPARE(e.value("relay_address").toString(), addresses[i]);
            QCOMPARE(e.value("num_connections").toInteger(), numConnections[i]);
            QCOMPARE(e.value("min_live_connections").toInteger(), minLiveConnections[i]);
            // No row sets dns, so no entry may gain one.
            QCOMPARE(e.value("tun_mtu").toInteger(), 1400);
            QVERIFY(!e.contains("dns"));
        }
    }

    // The second write replaces the file rather than appending to it: the four built-in entries
    // become one.
    void rewriteReplacesTheWholeFile() {
        m_service->writeServersFile(QCoro::waitFor(m_service->fetchServers()));
        m_service->writeServersFile({server("X")});
        QCOMPARE(QJsonDocument::fromJson(readServersFile()).array().size(), 1);
    }

    // With a plain file named data in its place, the container lookup fails. The write must then
    // produce nothing and leave that file empty.
    void noContainerWritesNothing() {
        // "data" as a regular file: no app group container can exist under it.
        QFile data(m_root->path() + QStringLiteral("/data"));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.close();
        m_service->writeServersFile({server("X")});
        QVERIFY(!platform::AppGroupContainer::url(platform::kAppGroup));
        QCOMPARE(QFileInfo(data).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServersFile)
#include "tst_servers_file.moc"
