/*
 * Advances the eased spin from elapsed seconds and decides, tick by tick, whether the ring has
 * passed another dot and which haptic that dot gets.
 */
#include "ConnectingSpin.h"

#include <cmath>

ConnectingSpin::ConnectingSpin(double totalDuration, double totalRotations, double dotsInRing)
    : m_totalDuration(totalDuration), m_totalRotations(totalRotations), m_dotsInRing(dotsInRing)
{
}

double ConnectingSpin::ease(double t)
{
    if (t < 0.5)
        return 8 * t * t * t * t;
    const double u = 2 - 2 * t;
    return 1 - u * u * u * u / 2;
}

void ConnectingSpin::start(double nowSeconds)
{
    m_rotation = 0;
    m_lastHapticAngle = 0;
    m_startTime = nowSeconds;
    m_running = true;
}

void ConnectingSpin::stop()
{
    m_running = false;
}

ConnectingSpin::Step ConnectingSpin::tick(double nowSeconds)
{
    if (!m_running)
        return {m_rotation, Haptic::None, true};

    // The elapsed fraction of the duration is held at 1, so the last tick lands exactly on the
    // full rotation.
    double t = (nowSeconds - m_startTime) / m_totalDuration;
    if (t > 1)
        t = 1;
    m_rotation = ease(t) * m_totalRotations; // ease(1) is exactly 1

    Step step;
    step.rotation = m_rotation;
    const double spacing = 360.0 / m_dotsInRing;
    // With 16 dots the spacing is 22.5 degrees, so the full 1800 degrees spans 80 spacings.
    if (m_rotation - m_lastHapticAngle >= spacing) {
        // This is the slope of the ease, taken by central difference. It exceeds 0.8 roughly
        // between 0.29 and 0.71 of the duration.
        const double speed = (ease(t + 0.01) - ease(t - 0.01)) / 0.02;
        step.haptic = speed > 0.8 ? Haptic::Light : Haptic::Selection;
        // One spacing per tick: a fast ring runs ahead and the haptics catch up as it slows.
        m_lastHapticAngle += spacing;
    }
    if (t >= 1) {
        stop();
        step.finished = true;
    }
    return step;
}
