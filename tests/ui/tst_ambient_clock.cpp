/*
 * Tests the shared AmbientClock and the AmbientTimeline objects that hold it running. The clock
 * runs while at least one timeline runs, and it is also released when a running timeline is
 * destroyed. clock.step() advances only running timelines. The static cycle, swing and ease
 * helpers are checked against fixed values, and the last test lets the real timer fire.
 */
#include "AmbientClock.h"

#include <QSignalSpy>
#include <QtTest>

class TestAmbientClock : public QObject {
    Q_OBJECT
private slots:
    void runsOnlyWhileATimelineRuns()
    {
        AmbientClock& clock = AmbientClock::shared();
        // The clock is a process-wide singleton, so every test must leave all its timelines
        // stopped or destroyed, or the next test starts with the clock running.
        QVERIFY(!clock.isRunning());
        {
            AmbientTimeline first, second;
            first.setRunning(true);
            second.setRunning(true);
            QVERIFY(clock.isRunning());
            first.setRunning(false);
            // One running timeline is still left, so the clock keeps running.
            QVERIFY(clock.isRunning());
        } // a running timeline that goes away lets go of the clock
        QVERIFY(!clock.isRunning());
    }

    void timeCountsStepsWhileRunning()
    {
        AmbientClock& clock = AmbientClock::shared();
        AmbientTimeline timeline;
        // No timeline runs yet, so this step advances nothing.
        clock.step(); // not running: not counted
        QCOMPARE(timeline.time(), 0.0);
        timeline.setRunning(true);
        for (int i = 0; i < 45; ++i)
            clock.step();
        // 45 steps give 1.5, so each step adds 1/30 s.
        QCOMPARE(timeline.time(), 1.5);
        timeline.setRunning(false);
        clock.step();
        // A stopped timeline keeps its time until restart() sets it back to zero.
        QCOMPARE(timeline.time(), 1.5);
        timeline.restart();
        QCOMPARE(timeline.time(), 0.0);
    }

    // The helpers the QML pulses bind through: repeated rounds, rounds played back and forth, and the
    // bezier timing curves of the screens.
    void roundsAndCurves()
    {
        QCOMPARE(AmbientTimeline::cycle(0.0, 1.5), 0.0);
        // 2.25 is 0.75 into the second 1.5 s round, which is half of the period.
        QCOMPARE(AmbientTimeline::cycle(2.25, 1.5), 0.5);
        QCOMPARE(AmbientTimeline::cycle(3.0, 0.0), 0.0); // no period: no motion
        // Across a period of 4, swing rises from 0 to 1 at the midpoint and falls back, giving 0.5
        // at 1 and again at 3.
        QCOMPARE(AmbientTimeline::swing(1.0, 4.0), 0.5);
        QCOMPARE(AmbientTimeline::swing(2.0, 4.0), 1.0);
        QCOMPARE(AmbientTimeline::swing(3.0, 4.0), 0.5);

        // The first four values match the CSS cubic-bezier control points of linear, ease-out and
        // ease-in-out.
        const QVariantList linear{0.0, 0.0, 1.0, 1.0, 1.0, 1.0};
        const QVariantList easeOut{0.0, 0.0, 0.58, 1.0, 1.0, 1.0};
        const QVariantList easeInOut{0.42, 0.0, 0.58, 1.0, 1.0, 1.0};
        QVERIFY(qAbs(AmbientTimeline::ease(linear, 0.3) - 0.3) < 1e-6);
        QCOMPARE(AmbientTimeline::ease(easeOut, 0.0), 0.0);
        QVERIFY(qAbs(AmbientTimeline::ease(easeOut, 1.0) - 1.0) < 1e-9);
        QVERIFY(AmbientTimeline::ease(easeOut, 0.25) > 0.35); // fast start
        QVERIFY(qAbs(AmbientTimeline::ease(easeInOut, 0.5) - 0.5) < 1e-6);
        QVERIFY(AmbientTimeline::ease(easeInOut, 0.1) < 0.05); // slow start
        // Progress below zero is clamped to the curve's start.
        QCOMPARE(AmbientTimeline::ease(easeInOut, -1.0), 0.0);
    }

    void realTimerSteps()
    {
        AmbientTimeline timeline;
        QSignalSpy spy(&timeline, &AmbientTimeline::timeChanged);
        timeline.setRunning(true);
        // spy.wait() runs the event loop until the real timer steps the timeline, or the wait
        // times out.
        QVERIFY(spy.wait());
        QVERIFY(timeline.time() > 0);
    }
};

QTEST_MAIN(TestAmbientClock)
#include "tst_ambient_clock.moc"
