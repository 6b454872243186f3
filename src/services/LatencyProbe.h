#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <atomic>

namespace LatencyProbe {

// Milliseconds a relay takes to accept a TCP connection: whole ms, at least 1; kUnreachable when the
// connection fails, is refused, takes longer than kTimeoutMs, or the port is 0 (answered at once).
QCoro::Task<int> tcpPing(QString host, quint16 port);

inline constexpr int kUnreachable = 999;
inline constexpr int kTimeoutMs = 3000;

// Whole milliseconds, never below 1, from an elapsed time in nanoseconds.
int millisecondsFrom(qint64 elapsedNanoseconds);

// A result that is answered exactly once: the first answer() wins, from any thread; later ones are
// dropped. answered() is emitted once, on the object's thread.
class OneShotResult : public QObject {
    Q_OBJECT

public:
    // True when this call was the first answer.
    bool answer(int value);
    bool isAnswered() const { return m_answered.load(); }
    int value() const { return m_value; }

signals:
    void answered(int value);

private:
    std::atomic<bool> m_answered{false};
    int m_value = 0;
};

} // namespace LatencyProbe
