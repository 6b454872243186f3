/*
 * Checks how ServerGroups::appServerIndex numbers the app servers behind a JSON list of relay
 * entries. Numbers start at 1, adjacent entries that differ only in relay address share a number,
 * and a different psk or connection count starts a new one. An index outside the list gives -1.
 */
#include "platform/vpn/ServerGroups.h"

#include <QJsonObject>
#include <QtTest>

namespace {
// sni is always "s" and the connection count defaults to 4, so rows differ only by what they pass.
QJsonObject entry(const QString& relay, const QString& psk, int connections = 4) {
    return QJsonObject{
        {"num_connections", connections}, {"psk", psk}, {"relay_address", relay}, {"sni", "s"}};
}
} // namespace

using IndexList = QList<int>;

class TestServerGroups : public QObject {
    Q_OBJECT
private slots:
    void appIndexOfEachEntry_data() {
        QTest::addColumn<QJsonArray>("entries");
        QTest::addColumn<IndexList>("appIndexes");
        QTest::newRow("built-in list: two servers, two relays each")
            << QJsonArray{entry("a:8443", "k"), entry("b:8443", "k"), entry("a:8445", "k2"),
                          entry("b:8445", "k2")}
            << IndexList{1, 1, 2, 2};
        QTest::newRow("servers differ only in a connection count")
            << QJsonArray{entry("a:1", "k", 4), entry("a:1", "k", 2)} << IndexList{1, 2};
        QTest::newRow("one server with a single relay between two others")
            << QJsonArray{entry("a:1", "x"), entry("b:1", "x"), entry("a:2", "y"), entry("a:3", "z"),
                          entry("b:3", "z")}
            << IndexList{1, 1, 2, 3, 3};
        // Equal entries that are not adjacent get separate numbers: 1, 2, 3 rather than 1, 2, 1.
        QTest::newRow("equal servers apart count twice")
            << QJsonArray{entry("a:1", "x"), entry("a:2", "y"), entry("b:1", "x")} << IndexList{1, 2, 3};
        QTest::newRow("empty") << QJsonArray{} << IndexList{};
    }
    void appIndexOfEachEntry() {
        QFETCH(QJsonArray, entries);
        QFETCH(IndexList, appIndexes);
        IndexList actual;
        for (int i = 0; i < entries.size(); ++i)
            actual.append(platform::vpn::ServerGroups::appServerIndex(entries, i));
        QCOMPARE(actual, appIndexes);
        // Both out-of-range sides are checked: the index one past the end and -1.
        QCOMPARE(platform::vpn::ServerGroups::appServerIndex(entries, int(entries.size())), -1);
        QCOMPARE(platform::vpn::ServerGroups::appServerIndex(entries, -1), -1);
    }
};

QTEST_GUILESS_MAIN(TestServerGroups)
#include "tst_server_groups.moc"
