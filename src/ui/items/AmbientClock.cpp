/*
 * Runs one 30-step-per-second timer shared by the whole process and lets AmbientTimeline turn its
 * steps into animation time. The timer starts with the first attached subscriber and stops with
 * the last. Each tick emits stepped to whatever is connected.
 */
#include "AmbientClock.h"

#include <QTimerEvent>
#include <algorithm>
#include <cmath>

AmbientClock& AmbientClock::shared()
{
    // Built on first use and shared by every caller until the process ends.
    static AmbientClock clock;
    return clock;
}

void AmbientClock::attach(const QObject* subscriber)
{
    m_subscribers.insert(subscriber);
    updateTimer();
}

void AmbientClock::detach(const QObject* subscriber)
{
    m_subscribers.remove(subscriber);
    updateTimer();
}

void AmbientClock::updateTimer()
{
    // Starting only when inactive keeps a later attach from resetting the timer's phase.
    if (m_subscribers.isEmpty())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start(kIntervalMs, Qt::PreciseTimer, this);
}

void AmbientClock::step()
{
    ++m_steps;
    emit stepped();
}

void AmbientClock::timerEvent(QTimerEvent* event)
{
    // Only this clock's own timer steps it; other timer ids go to the base class.
    if (event->timerId() == m_timer.timerId())
        step();
    else
        QObject::timerEvent(event);
}

AmbientTimeline::~AmbientTimeline()
{
    AmbientClock::shared().detach(this);
}

void AmbientTimeline::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    AmbientClock& clock = AmbientClock::shared();
    if (running) {
        clock.attach(this);
        // The timeline counts its own steps, so its time starts at 0 after restart and holds still
        // while not running.
        connect(&clock, &AmbientClock::stepped, this, [this] {
            ++m_steps;
            emit timeChanged();
        });
    } else {
        clock.detach(this);
        disconnect(&clock, &AmbientClock::stepped, this, nullptr);
    }
    emit runningChanged();
}

void AmbientTimeline::restart()
{
    m_steps = 0;
    emit timeChanged();
}

double AmbientTimeline::cycle(double time, double period)
{
    // Negated comparisons also catch NaN: a period of 0 or NaN, or a negative time, gives 0.
    if (!(period > 0) || !(time >= 0))
        return 0;
    // For example, time 2.5 with period 1 gives 0.5.
    return std::fmod(time, period) / period;
}

double AmbientTimeline::swing(double time, double period)
{
    const double c = cycle(time, period);
    // For example, with period 1, times 0.25 and 0.75 both give 0.5 and time 0.5 gives 1.
    return c < 0.5 ? 2 * c : 2 - 2 * c;
}

double AmbientTimeline::ease(const QVariantList& curve, double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    // With fewer than four control values, progress passes through unchanged.
    if (curve.size() < 4)
        return p;
    const double x1 = curve[0].toDouble(), y1 = curve[1].toDouble();
    const double x2 = curve[2].toDouble(), y2 = curve[3].toDouble();
    // Bezier from (0, 0) to (1, 1): find the parameter whose x is `p` (x grows with it for the curves
    // of a timing function), then read y there.
    auto bezier = [](double a, double b, double u) {
        const double v = 1 - u;
        return 3 * v * v * u * a + 3 * v * u * u * b + u * u * u;
    };
    double lo = 0, hi = 1, u = p;
    // Forty halvings narrow the parameter to within 2^-40.
    for (int i = 0; i < 40; ++i) {
        u = (lo + hi) / 2;
        if (bezier(x1, x2, u) < p)
            lo = u;
        else
            hi = u;
    }
    return bezier(y1, y2, u);
}
