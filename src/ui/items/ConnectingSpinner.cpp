/*
 * Ties a ConnectingSpin to a precise 16 ms timer. It feeds the spin monotonic seconds and turns
 * each tick's haptic into a call on the shared generators.
 */
#include "ConnectingSpinner.h"

#include "models/Haptics.h"

#include <QTimerEvent>

ConnectingSpinner::ConnectingSpinner(QObject* parent) : QObject(parent)
{
    // Started once here. The spin only uses differences between readings.
    m_clock.start();
}

void ConnectingSpinner::start()
{
    const bool wasRunning = m_timer.isActive();
    // This restarts from angle 0 even when the spin is already running. runningChanged fires only
    // on a real change.
    m_spin.start(m_clock.nsecsElapsed() / 1e9);
    m_timer.start(kTickIntervalMs, Qt::PreciseTimer, this);
    emit rotationChanged();
    if (!wasRunning)
        emit runningChanged();
}

void ConnectingSpinner::stop()
{
    m_spin.stop();
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit runningChanged();
}

void ConnectingSpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    const ConnectingSpin::Step step = m_spin.tick(m_clock.nsecsElapsed() / 1e9);
    switch (step.haptic) {
    case ConnectingSpin::Haptic::Light: Haptics::shared().lightGen().impactOccurred(); break;
    case ConnectingSpin::Haptic::Selection: Haptics::shared().selectionGen().selectionChanged(); break;
    case ConnectingSpin::Haptic::None: break;
    }
    emit rotationChanged();
    // The finishing tick has already published the final angle before the timer stops.
    if (step.finished)
        stop();
}
