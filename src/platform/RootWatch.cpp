/*
 * Polls DataRootGuard::intact() every second; the first failed check stops the timer and emits
 * lost() once.
 */
#include "platform/RootWatch.h"

#include "platform/DataRootGuard.h"

#include <QTimer>

namespace platform {

RootWatch::RootWatch(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &RootWatch::check);
    m_timer->start(kCheckMs);
}

bool RootWatch::check()
{
    if (DataRootGuard::intact())
        return true;
    // An active timer means lost() has not been sent yet.
    if (m_timer->isActive()) {
        m_timer->stop();
        emit lost();
    }
    return false;
}

} // namespace platform
