/*
 * Keeps one replaceable process-wide clock, a real one by default, so tests can swap in a manual
 * clock for time and sleeps.
 */
#include "platform/Clock.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace platform {

namespace {
std::shared_ptr<Clock>& slot()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
} // namespace

Clock& Clock::current() { return *slot(); }

void Clock::install(std::shared_ptr<Clock> clock)
{
    // Installing null restores a fresh SystemClock, so current() never dereferences an empty
    // pointer.
    slot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}

QCoro::Task<> ManualClock::sleep(std::chrono::milliseconds duration)
{
    advance(duration);
    QTimer timer;
    timer.setSingleShot(true);
    // A zero-length timer still makes the awaiting code resume from the event loop rather than
    // inside this call.
    timer.start(0);
    co_await timer;
}

} // namespace platform
