/*
 * Tests ConnectingSpin. Its tick takes an absolute time in seconds and returns a Step with the
 * rotation, a haptic kind and a finished flag. The tests cover its quartic in-out easing, a run of
 * ideal 16 ms ticks, one late tick, and stop followed by a restart.
 */
#include "ConnectingSpin.h"

#include <QtTest>

class TestConnectingSpin : public QObject {
    Q_OBJECT
private slots:
    void easingIsAQuarticInOut()
    {
        QCOMPARE(ConnectingSpin::ease(0), 0.0);
        // The first half of the curve is 8t⁴, so 0.25 maps to 0.03125.
        QCOMPARE(ConnectingSpin::ease(0.25), 8 * 0.25 * 0.25 * 0.25 * 0.25);
        QCOMPARE(ConnectingSpin::ease(0.5), 0.5);
        QCOMPARE(ConnectingSpin::ease(1), 1.0);
    }

    void idealTicksGiveFiveTurnsAndEightyHaptics()
    {
        ConnectingSpin spin;
        spin.start(100.0);
        int ticks = 0, light = 0, selection = 0;
        double firstLight = -1, lastLight = -1;
        QList<ConnectingSpin::Haptic> order;
        ConnectingSpin::Step step;
        do {
            ++ticks;
            // Ticks are 16 ms apart, counted from the start time of 100.
            const double elapsed = ticks * 0.016;
            step = spin.tick(100.0 + elapsed);
            if (step.haptic == ConnectingSpin::Haptic::Light) {
                ++light;
                if (firstLight < 0)
                    firstLight = elapsed;
                lastLight = elapsed;
            } else if (step.haptic == ConnectingSpin::Haptic::Selection) {
                ++selection;
            }
            if (step.haptic != ConnectingSpin::Haptic::None && (order.isEmpty() || order.last() != step.haptic))
                order.append(step.haptic);
        } while (!step.finished && ticks < 1000);

        // 188 × 0.016 = 3.008 s is the first tick at or past 3 s, since 187 ticks reach only 2.992
        // s.
        QCOMPARE(ticks, 188);
        // 1800 degrees are five full turns.
        QCOMPARE(step.rotation, 1800.0);
        QCOMPARE(light + selection, 80);
        // order records only changes of kind, so light haptics occur only in a middle stretch,
        // which the checks below place from about 0.88 s to 2.12 s.
        QCOMPARE(order, (QList<ConnectingSpin::Haptic>{ConnectingSpin::Haptic::Selection, ConnectingSpin::Haptic::Light,
                                                       ConnectingSpin::Haptic::Selection}));
        QVERIFY2(qAbs(firstLight - 0.88) < 0.05, qPrintable(QString::number(firstLight)));
        QVERIFY2(qAbs(lastLight - 2.12) < 0.05, qPrintable(QString::number(lastLight)));
        QVERIFY(!spin.isRunning());
    }

    void lateTicksSkipAnglesButPlayOneHapticEach()
    {
        ConnectingSpin spin;
        spin.start(0);
        // With a 3 s run, 1.5 s is the midpoint, and ease(0.5) = 0.5 gives half of 1800.
        const ConnectingSpin::Step step = spin.tick(1.5); // halfway: 900 degrees at once
        QCOMPARE(step.rotation, 900.0);
        QVERIFY(step.haptic != ConnectingSpin::Haptic::None);
        // 900 degrees span 40 haptic steps of 22.5 (1800 / 80), yet the marker moves by only one
        // step for this tick.
        QCOMPARE(spin.lastHapticAngle(), 22.5);
    }

    void stopKeepsTheAngleAndARestartBeginsAtZero()
    {
        ConnectingSpin spin;
        spin.start(0);
        spin.tick(1.0);
        const double angle = spin.rotation();
        spin.stop();
        // After stop, a tick reports finished with no haptic and leaves the angle as it was.
        const ConnectingSpin::Step after = spin.tick(2.0);
        QVERIFY(after.finished);
        QCOMPARE(after.haptic, ConnectingSpin::Haptic::None);
        QCOMPARE(spin.rotation(), angle);

        spin.start(10);
        // start resets both the angle and the haptic marker.
        QCOMPARE(spin.rotation(), 0.0);
        QCOMPARE(spin.lastHapticAngle(), 0.0);
        QVERIFY(spin.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestConnectingSpin)
#include "tst_connecting_spin.moc"
