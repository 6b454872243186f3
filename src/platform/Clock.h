#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <chrono>
#include <memory>

namespace platform {

// The one source of "now" for every time-dependent rule. Production uses the wall clock; tests install a
// ManualClock and move time forward without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Suspends the calling coroutine for the given time as this clock counts it.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

    // Seconds since the Unix epoch, with sub-second precision.
    double nowSeconds() const { return now().toMSecsSinceEpoch() / 1000.0; }

    static Clock& current();
    // Replaces the process clock; passing nullptr restores the wall clock.
    static void install(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
};

// A clock that only moves when told to. sleep() advances the clock by the requested time and resumes on
// the next turn of the event loop, so code that polls runs its whole schedule at once.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    QDateTime now() const override { return m_now; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    void advance(std::chrono::milliseconds by) { m_now = m_now.addMSecs(by.count()); }
    void advanceSeconds(double seconds) { m_now = m_now.addMSecs(qRound64(seconds * 1000.0)); }
    void set(QDateTime at) { m_now = std::move(at); }

private:
    QDateTime m_now;
};

} // namespace platform
