/*
 * Models the unit step response of a damped spring, built from a response period and a damping
 * fraction, and turns it into an animation duration and a cubic bezier spline. The constructor
 * picks the underdamped, critical or overdamped closed form by zeta and precomputes its damped
 * rate or roots. It then scans back from 10 seconds for the last moment the value is outside the
 * settle tolerance. value() and velocity() evaluate the chosen form, and durationMs() and
 * bezierSpline() both rest on the resulting settling time.
 */
#include "SpringCurve.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxSeconds = 10.0;
constexpr double kScanStep = 0.001;
} // namespace

// The response is floored at 0.01 s so omega stays finite; 0.5 s gives omega of about 12.57 rad/s.
// Negative damping is clamped to 0.
SpringCurve::SpringCurve(double response, double dampingFraction)
    : m_omega(kTwoPi / std::max(response, 0.01)), m_zeta(std::max(dampingFraction, 0.0))
{
    if (m_zeta < 1) {
        m_rate = m_omega * std::sqrt(1 - m_zeta * m_zeta);
    } else if (m_zeta > 1) {
        const double s = m_omega * std::sqrt(m_zeta * m_zeta - 1);
        m_r1 = -m_zeta * m_omega + s;
        m_r2 = -m_zeta * m_omega - s;
    }
    // The last moment the spring is still outside the tolerance, found by a scan from the end.
    double last = 0;
    // If no moment is outside the tolerance, last stays 0 and the settling time is one scan step;
    // if 10 s itself is outside, the result is capped at 10 s.
    for (double t = kMaxSeconds; t > 0; t -= kScanStep) {
        if (std::abs(1 - value(t)) >= kSettleTolerance) {
            last = t;
            break;
        }
    }
    m_settlingTime = std::min(last + kScanStep, kMaxSeconds);
}

double SpringCurve::value(double t) const
{
    if (t <= 0)
        return 0;
    const double w = m_omega;
    const double z = m_zeta;
    if (z < 1)
        return 1 - std::exp(-z * w * t) * (std::cos(m_rate * t) + z * w / m_rate * std::sin(m_rate * t));
    if (z == 1)
        return 1 - std::exp(-w * t) * (1 + w * t);
    return 1 + (m_r2 * std::exp(m_r1 * t) - m_r1 * std::exp(m_r2 * t)) / (m_r1 - m_r2);
}

double SpringCurve::velocity(double t) const
{
    if (t <= 0)
        return 0;
    const double w = m_omega;
    const double z = m_zeta;
    if (z < 1)
        return std::exp(-z * w * t) * (w * w / m_rate) * std::sin(m_rate * t);
    if (z == 1)
        return w * w * t * std::exp(-w * t);
    return m_r1 * m_r2 * (std::exp(m_r1 * t) - std::exp(m_r2 * t)) / (m_r1 - m_r2);
}

int SpringCurve::durationMs() const
{
    // Never less than 1 ms, even when the settling time rounds to zero.
    return std::max(1, int(std::lround(m_settlingTime * 1000)));
}

QList<QPointF> SpringCurve::bezierSpline(int segments) const
{
    segments = std::max(segments, 1);
    const double total = m_settlingTime;
    // Segment ends crowd toward the start, where the spring bends most: u_k = (k / n)^1.5.
    auto boundary = [segments](int k) { return std::pow(double(k) / segments, 1.5); };
    QList<QPointF> points;
    points.reserve(segments * 3);
    for (int k = 0; k < segments; ++k) {
        const double u0 = boundary(k);
        const double u1 = boundary(k + 1);
        const double h = u1 - u0;
        const bool last = k + 1 == segments;
        const double y0 = value(u0 * total);
        // The final segment ends exactly at (1, 1) with zero slope, so the curve finishes at rest
        // whatever small residual the spring still has.
        const double y1 = last ? 1.0 : value(u1 * total);
        // Slopes in progress per unit of normalised time; the Hermite form of each piece as a bezier.
        const double d0 = velocity(u0 * total) * total;
        const double d1 = last ? 0.0 : velocity(u1 * total) * total;
        // Each segment adds two control points a third of the way along its end tangents, then its
        // end point; the first segment starts at (0, 0).
        points.append(QPointF(u0 + h / 3, y0 + d0 * h / 3));
        points.append(QPointF(u1 - h / 3, y1 - d1 * h / 3));
        points.append(QPointF(u1, y1));
    }
    return points;
}
