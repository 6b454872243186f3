#include "AmbientClock.h"

#include <QSignalSpy>
#include <QtTest>

class TestAmbientClock : public QObject {
    Q_OBJECT
private slots:
    void runsOnlyWhileATimelineRuns()
    {
        AmbientClock& clock = AmbientClock::shared();
        QVERIFY(!clock.isRunning());
        {
            AmbientTimeline first, second;
            first.setRunning(true);
            second.setRunning(true);
            QVERIFY(clock.isRunning());
            first.setRunning(false);
            QVERIFY(clock.isRunning());
        } // a running timeline that goes away lets go of the clock
        QVERIFY(!clock.isRunning());
    }

    void timeCountsStepsWhileRunning()
    {
        AmbientClock& clock = AmbientClock::shared();
        AmbientTimeline timeline;
        clock.step(); // not running: not counted
        QCOMPARE(timeline.time(), 0.0);
        timeline.setRunning(true);
        for (int i = 0; i < 45; ++i)
            clock.step();
        QCOMPARE(timeline.time(), 1.5);
        timeline.setRunning(false);
        clock.step();
        QCOMPARE(timeline.time(), 1.5);
        timeline.restart();
        QCOMPARE(timeline.time(), 0.0);
    }

    void realTimerSteps()
    {
        AmbientTimeline timeline;
        QSignalSpy spy(&timeline, &AmbientTimeline::timeChanged);
        timeline.setRunning(true);
        QVERIFY(spy.wait());
        QVERIFY(timeline.time() > 0);
    }
};

QTEST_MAIN(TestAmbientClock)
#include "tst_ambient_clock.moc"
