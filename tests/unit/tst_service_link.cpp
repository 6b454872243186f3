// Framing of the VPN service's socket messages: the line limit holds for complete and unfinished lines,
// and agrees with the largest profile store, which no save makes larger.
#include "TestRoot.h"
#include "platform/vpn/ProfileStore.h"
#include "platform/vpn/ServiceLink.h"

#include <QJsonArray>
#include <QtTest>

using namespace platform::vpn;

class TestServiceLink : public QObject {
    Q_OBJECT

private slots:
    void linesAreTakenWithinTheLimit_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("messages");
        const QByteArray atLimit = "{\"x\":\"" + QByteArray(ServiceLink::kMaxMessageBytes - 8, 'a') + "\"}";
        QVERIFY(atLimit.size() == ServiceLink::kMaxMessageBytes);
        QTest::newRow("two objects and a partial line") << QByteArray("{\"a\":1}\n\n{\"b\":2}\n{\"c\"") << true << 2;
        QTest::newRow("a line at the limit") << atLimit + "\n" << true << 1;
        QTest::newRow("a complete line over the limit") << "{\"y\":1}\n" + atLimit + " \n" << false << 1;
        QTest::newRow("an unfinished line over the limit") << atLimit + " " << false << 0;
        QTest::newRow("not an object") << QByteArray("[1]\n") << false << 0;
    }

    void linesAreTakenWithinTheLimit()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(bool, ok);
        QFETCH(int, messages);
        QList<QJsonObject> taken;
        QCOMPARE(ServiceLink::takeMessages(buffer, &taken), ok);
        QCOMPARE(taken.size(), messages);
    }

    // The service replies with the whole store in one line; the largest store must fit.
    void theLargestStoreFitsOneMessage()
    {
        const QString padding(int(ProfileStore::kMaxStoreBytes) - 200, QLatin1Char('p'));
        const QJsonObject reply{{"id", 1}, {"ok", true},
                                {"profiles", QJsonArray{QJsonObject{{"identifier", "a"}, {"status", 1},
                                                                    {"profile", QJsonObject{{"identifier", "a"}, {"blob", padding}}}}}}};
        QVERIFY(ServiceLink::fits(ServiceLink::frame(reply)));
    }

    // Written, a store over the limit could never be read again: the save fails and the store stays.
    void noSaveMakesTheStoreTooLarge()
    {
        TestRoot root;
        ProfileStore store;
        QString error;
        QCOMPARE(store.save(QJsonObject{{"identifier", "a"}}, true, &error), ProfileStore::SaveResult::Created);
        const QJsonArray before = *store.readAll(&error);
        const QString padding(int(ProfileStore::kMaxStoreBytes), QLatin1Char('p'));
        QCOMPARE(store.save(QJsonObject{{"identifier", "b"}, {"blob", padding}}, true, &error),
                 ProfileStore::SaveResult::Failed);
        QCOMPARE(error, QStringLiteral("The VPN configuration is too large to be saved"));
        QCOMPARE(*store.readAll(&error), before);
    }
};

QTEST_MAIN(TestServiceLink)
#include "tst_service_link.moc"
