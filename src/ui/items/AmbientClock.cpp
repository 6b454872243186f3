#include "AmbientClock.h"

#include <QTimerEvent>

AmbientClock& AmbientClock::shared()
{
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
