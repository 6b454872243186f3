// The rows the screens show: a new list keeps the rows whose ids stay in place and reports only what
// changed, so a latency result never rebuilds a row.
#include "viewmodels/ServerListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Every entry shares this relay address, psk and sni; the helper sets only the name and ping.
ServerModel server(const QString& name, int ping = 0)
{
    ServerModel::Connection c;
    c.name = name;
    c.relayAddress = QStringLiteral("127.0.3.1:8443");
    c.psk = QStringLiteral("ab");
    c.sni = QStringLiteral("relay.test");
    ServerModel value(std::move(c));
    value.setPing(ping);
    return value;
}

// Takes the list by value and returns a copy with pings[i] on entry i, keeping each id, so
// setServers sees the same rows with new pings; pings needs at least as many items as servers.
QList<ServerModel> withPings(QList<ServerModel> servers, const QList<int>& pings)
{
    for (qsizetype i = 0; i < servers.size(); ++i)
        servers[i].setPing(pings.at(i));
    return servers;
}

// Every structural change and data change the model reports, as text.
struct ChangeLog {
    // Ranges are logged inclusive, first-last. Connecting after the first setServers keeps the
    // initial fill out of the log.
    explicit ChangeLog(ServerListModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            entries << QStringLiteral("changed %1-%2").arg(a.row()).arg(b.row());
        });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int a, int b) {
            entries << QStringLiteral("inserted %1-%2").arg(a).arg(b);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int a, int b) {
            entries << QStringLiteral("removed %1-%2").arg(a).arg(b);
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { entries << QStringLiteral("reset"); });
    }
    QStringList entries;
};

} // namespace

class TestServerListModel : public QObject {
    Q_OBJECT
private slots:
    void rowsShowEachEntry()
    {
        ServerListModel model;
        // Fails the test whenever a signal the model emits breaks QAbstractItemModel rules.
        QAbstractItemModelTester tester(&model);
        const QList<ServerModel> servers{ServerModel::autoEntry(), server(QStringLiteral("🇳🇱 Netherlands"), 38)};
        model.setServers(servers);
        QCOMPARE(model.count(), 2);
        const QModelIndex auto_ = model.index(0);
        const QModelIndex nl = model.index(1);
        QCOMPARE(auto_.data(ServerListModel::IsAutoRole).toBool(), true);
        QCOMPARE(auto_.data(ServerListModel::CountryNameRole).toString(), QStringLiteral("AUTO"));
        QCOMPARE(nl.data(ServerListModel::IdRole).toString(), servers.at(1).idString());
        // The flag is split off the name and the rest is upper-cased: "🇳🇱 Netherlands" gives "🇳🇱"
        // and "NETHERLANDS".
        QCOMPARE(nl.data(ServerListModel::FlagRole).toString(), QStringLiteral("🇳🇱"));
        QCOMPARE(nl.data(ServerListModel::CountryNameRole).toString(), QStringLiteral("NETHERLANDS"));
        QCOMPARE(nl.data(ServerListModel::PingRole).toInt(), 38);
        QCOMPARE(nl.data(ServerListModel::ServerRole).value<ServerModel>().id(), servers.at(1).id());
        QCOMPARE(model.indexOfId(servers.at(1).idString()), 1);
        QCOMPARE(model.indexOfId(QStringLiteral("nope")), -1);
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.value(ServerListModel::IdRole), QByteArray("serverId"));
        QCOMPARE(roles.value(ServerListModel::PingRole), QByteArray("ping"));
    }

    void aNewListReportsOnlyWhatChanged_data()
    {
        // In "middle replaced", position 1 changes id, so rows 1-2 are removed and inserted again,
        // even though the server at row 2 is the same; only the rows before the first differing id
        // are kept.
        QTest::addColumn<QList<int>>("next");
        QTest::addColumn<QStringList>("changes");
        // Indexes into a pool of servers: 0..2 start in the model with pings 0, 38, 112.
        QTest::newRow("same list") << QList<int>{0, 1, 2} << QStringList{};
        QTest::newRow("appended") << QList<int>{0, 1, 2, 3} << QStringList{"inserted 3-3"};
        QTest::newRow("last dropped") << QList<int>{0, 1} << QStringList{"removed 2-2"};
        QTest::newRow("middle replaced") << QList<int>{0, 3, 2} << QStringList{"removed 1-2", "inserted 1-2"};
        QTest::newRow("emptied") << QList<int>{} << QStringList{"removed 0-2"};
    }
    void aNewListReportsOnlyWhatChanged()
    {
        QFETCH(QList<int>, next);
        QFETCH(QStringList, changes);
        const QList<ServerModel> pool{ServerModel::autoEntry(), server(QStringLiteral("🇳🇱 Netherlands"), 38),
                                      server(QStringLiteral("🇺🇸 USA"), 112), server(QStringLiteral("🇩🇪 Germany"))};
        ServerListModel model;
        QAbstractItemModelTester tester(&model);
        model.setServers(pool.mid(0, 3));
        ChangeLog log(model);
        QSignalSpy counts(&model, &ServerListModel::countChanged);
        QList<ServerModel> servers;
        for (int i : next)
            servers << pool.at(i);
        model.setServers(servers);
        QCOMPARE(log.entries, changes);
        // countChanged fires only when the size changes: "middle replaced" removes and inserts
        // rows yet stays at three and emits nothing.
        QCOMPARE(counts.count(), next.size() == 3 ? 0 : 1);
        QCOMPARE(model.servers().size(), servers.size());
        for (qsizetype i = 0; i < servers.size(); ++i)
            QCOMPARE(model.servers().at(i).id(), servers.at(i).id());
    }

    // Only pings change here, so each call reports only dataChanged for the rows whose ping moved.
    // The second call changes row 1 to 999 while row 2 keeps 57, adding only "changed 1-1".
    void aLatencyResultChangesItsRowOnly()
    {
        const QList<ServerModel> servers{ServerModel::autoEntry(), server(QStringLiteral("🇳🇱 Netherlands")),
                                         server(QStringLiteral("🇺🇸 USA"))};
        ServerListModel model;
        QAbstractItemModelTester tester(&model);
        model.setServers(servers);
        ChangeLog log(model);
        model.setServers(withPings(servers, {0, 0, 57}));
        QCOMPARE(log.entries, QStringList{"changed 2-2"});
        QCOMPARE(model.index(2).data(ServerListModel::PingRole).toInt(), 57);
        model.setServers(withPings(servers, {0, 999, 57}));
        QCOMPARE(log.entries, (QStringList{"changed 2-2", "changed 1-1"}));
        QCOMPARE(model.index(1).data(ServerListModel::PingRole).toInt(), 999);
    }
};

QTEST_GUILESS_MAIN(TestServerListModel)
#include "tst_server_list_model.moc"
