/*
 * Checks SpringCurve for under-damped, critically damped and over-damped settings. The curve must
 * settle within kSettleTolerance of 1 at settlingTime and stay there, and overshoot 1 only when
 * damping is below 1. It must also give an eight-segment Bezier spline whose QEasingCurve, at
 * progress u, matches the spring at time u times settlingTime.
 */
#include "SpringCurve.h"

#include <QtTest>

class TestSpringCurve : public QObject {
    Q_OBJECT
private slots:
    void springs_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("bouncy 0.4/0.6") << 0.4 << 0.6;
        QTest::newRow("smooth 0.5/0.8") << 0.5 << 0.8;
        QTest::newRow("slow 0.65/0.7") << 0.65 << 0.7;
        QTest::newRow("critical 0.5/1") << 0.5 << 1.0;
        QTest::newRow("overdamped 0.5/1.5") << 0.5 << 1.5;
    }
    void springs()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        const SpringCurve spring(response, damping);

        // Settles within tolerance at its duration and stays there.
        const double settle = spring.settlingTime();
        QVERIFY(settle > 0.1 && settle < 3);
        for (double t = settle; t < settle + 2; t += 0.005)
            QVERIFY(qAbs(1 - spring.value(t)) < SpringCurve::kSettleTolerance);
        // Still at least half the tolerance away 10 ms earlier, so settlingTime is not stated much
        // later than the real settling.
        QVERIFY(qAbs(1 - spring.value(settle - 0.01)) >= SpringCurve::kSettleTolerance * 0.5);

        // Overshoot exactly when under-damped.
        double peak = 0;
        for (double t = 0; t < settle; t += 0.001)
            peak = qMax(peak, spring.value(t));
        QCOMPARE(peak > 1.0, damping < 1);

        // The spline: eight segments, time strictly increasing, ending at (1, 1), following the spring.
        const QList<QPointF> points = spring.bezierSpline();
        // Three points per segment, two controls and an end, because the start at (0, 0) is
        // implicit.
        QCOMPARE(points.size(), SpringCurve::kSegments * 3);
        QCOMPARE(points.last(), QPointF(1, 1));
        double lastX = 0;
        for (int k = 0; k < points.size(); ++k) {
            QVERIFY(points[k].x() > lastX);
            lastX = points[k].x();
        }
        QEasingCurve easing(QEasingCurve::BezierSpline);
        for (int k = 0; k < points.size(); k += 3)
            easing.addCubicBezierSegment(points[k], points[k + 1], points[k + 2]);
        // Progress u maps to spring time u * settle: at u = 0.5 the easing is compared with the
        // spring halfway to settling.
        for (double u = 0; u <= 1.0; u += 0.01)
            QVERIFY2(qAbs(easing.valueForProgress(u) - spring.value(u * settle)) < 0.01,
                     qPrintable(QString::number(u)));
    }
};

QTEST_GUILESS_MAIN(TestSpringCurve)
#include "tst_spring_curve.moc"
