#pragma once

#include <QList>
#include <QPointF>

// A critically, under- or over-damped spring released from rest at 0 toward 1, described the way the
// screens describe their motion: a response (the period of the undamped spring, in seconds) and a
// damping fraction (1 is critical). Qt animations play it as a NumberAnimation whose duration is the
// settling time and whose easing is a bezier spline through the spring's path.
class SpringCurve {
public:
    SpringCurve(double response, double dampingFraction);

    // Position at `t` seconds after release (overshoots 1 when under-damped).
    double value(double t) const;
    // Velocity at `t`, in units per second.
    double velocity(double t) const;
    // Time after which the position stays within 0.001 of 1.
    double settlingTime() const { return m_settlingTime; }
    int durationMs() const;

    // Control and end points of `segments` cubic segments over [0, 1] x progress, in the layout QML's
    // easing.bezierCurve takes: c1, c2, end for each segment; the last end point is exactly (1, 1).
    // Eight segments follow the springs the screens use within 0.01; Qt 6.4's easing corrupts memory
    // with more than about ten.
    QList<QPointF> bezierSpline(int segments = kSegments) const;

    static constexpr int kSegments = 8;

    static constexpr double kSettleTolerance = 0.001;

private:
    double m_omega;    // undamped angular frequency
    double m_zeta;     // damping fraction
    double m_rate = 0; // damped angular frequency (under-damped)
    double m_r1 = 0;   // the two decay rates (over-damped)
    double m_r2 = 0;
    double m_settlingTime = 0;
};
