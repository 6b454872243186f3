#include "TestRoot.h"
#include "viewmodels/HomeViewModel.h"

#include <QtTest>

class TestHomeViewModel : public QObject {
    Q_OBJECT
private slots:
    void formattedDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("00:00:00");
        QTest::newRow("fraction cut toward zero") << 3725.9 << QStringLiteral("01:02:05");
        QTest::newRow("last second of an hour") << 3599.999 << QStringLiteral("00:59:59");
        QTest::newRow("hours have no limit") << 360000.0 << QStringLiteral("100:00:00");
    }
    void formattedDuration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(HomeViewModel::formatDuration(seconds), text);
    }

    void probeTarget_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("probed");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host and port") << "10.0.0.1:8443" << true << "10.0.0.1" << 8443;
        QTest::newRow("empty pieces dropped") << "10.0.0.1::8443" << true << "10.0.0.1" << 8443;
        QTest::newRow("plus sign") << "h:+80" << true << "h" << 80;
        QTest::newRow("minus zero reads as 0") << "h:-0" << true << "h" << 0;
        QTest::newRow("port 0 is probed (answers 999)") << "h:0" << true << "h" << 0;
        QTest::newRow("highest port") << "h:65535" << true << "h" << 65535;
        QTest::newRow("no port") << "h" << false << "" << 0;
        QTest::newRow("empty port") << "h:" << false << "" << 0;
        QTest::newRow("non-numeric port") << "h:https" << false << "" << 0;
        QTest::newRow("space in port") << "h: 80" << false << "" << 0;
        QTest::newRow("sign alone") << "h:-" << false << "" << 0;
        QTest::newRow("negative port") << "h:-1" << false << "" << 0;
        QTest::newRow("port above 65535") << "h:65536" << false << "" << 0;
        QTest::newRow("huge port") << "h:99999999999999999999" << false << "" << 0;
        QTest::newRow("more than one colon") << "fe80::1:443" << false << "" << 0;
        QTest::newRow("bracketed IPv6") << "[::1]:443" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
    }
    void probeTarget()
    {
        QFETCH(QString, address);
        QFETCH(bool, probed);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto target = HomeViewModel::probeTarget(address);
        QCOMPARE(target.has_value(), probed);
        if (probed) {
            QCOMPARE(target->first, host);
            QCOMPARE(int(target->second), port);
        }
    }
};

QTEST_MAIN(TestHomeViewModel)
#include "tst_home_view_model.moc"
