/*
 * Checks RemainingTime's clock text and its warning bands from table rows. format writes seconds
 * as hours:minutes:seconds, drops fractions, shows zero for negative or NaN input and lets hours
 * grow past two digits. level and offersMore split the time at 60 and 300 seconds.
 */
#include "RemainingTime.h"

#include <QtTest>
#include <cmath>
#include <limits>

class TestRemainingTime : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00";
        QTest::newRow("negative") << -12.0 << "00:00:00";
        // Fractions are dropped, not rounded: 59.9 shows as 59 seconds, and 3725.9 below shows as
        // 1 h 2 min 5 s.
        QTest::newRow("toward zero") << 59.9 << "00:00:59";
        QTest::newRow("first launch") << 900.0 << "00:15:00";
        QTest::newRow("mixed") << 3725.9 << "01:02:05";
        QTest::newRow("cap") << 86400.0 << "24:00:00";
        QTest::newRow("three-digit hours") << 360000.0 << "100:00:00";
        QTest::newRow("not a number") << double(NAN) << "00:00:00";
    }
    void format()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(RemainingTime::format(seconds), text);
    }

    void absurdValuesStillFormat()
    {
        // Only the tail is checked. The hour digits for infinity or 1e300 are left open, but the
        // text must still end in zero minutes and seconds.
        QVERIFY(RemainingTime::format(std::numeric_limits<double>::infinity()).endsWith(QLatin1String(":00:00")));
        QVERIFY(RemainingTime::format(1e300).endsWith(QLatin1String(":00:00")));
    }

    void bands_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("offersMore");
        QTest::newRow("59.9") << 59.9 << int(RemainingTime::Critical) << true;
        QTest::newRow("60") << 60.0 << int(RemainingTime::Low) << true;
        QTest::newRow("299") << 299.0 << int(RemainingTime::Low) << true;
        QTest::newRow("300") << 300.0 << int(RemainingTime::Normal) << false;
    }
    void bands()
    {
        QFETCH(double, seconds);
        QFETCH(int, level);
        QFETCH(bool, offersMore);
        QCOMPARE(int(RemainingTime::level(seconds)), level);
        QCOMPARE(RemainingTime::offersMore(seconds), offersMore);
    }
};

QTEST_GUILESS_MAIN(TestRemainingTime)
#include "tst_remaining_time.moc"
