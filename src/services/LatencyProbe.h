#pragma once

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QObject>
#include <QString>

namespace LatencyProbe {

inline constexpr int kUnreachable = 999;
inline constexpr int kTimeoutMs = 3000;

// Milliseconds a TCP connection to host:port takes to complete: whole ms, at least 1. kUnreachable when
// the connection fails or is refused, is not complete within kTimeoutMs, or the port is 0 (answered at
// once, without a connection). Only the handshake is made; nothing is sent.
QCoro::Task<int> tcpPing(QString host, quint16 port);

// Whole milliseconds (cut toward zero), never below 1, from an elapsed time in nanoseconds.
int millisecondsFrom(qint64 elapsedNanoseconds);

// A result answered exactly once: the first answer() wins, from any thread; later ones are dropped.
// answered() follows once, on the object's thread, from its event loop (or at once, by answerNow()).
class OneShotResult : public QObject {
    Q_OBJECT

public:
    // True when this call was the first answer.
    bool answer(int value);
    // For when no event loop turns any more (the quit): answers unless answered, and says the answer at
    // once, to waiters too, if it has not been said. On the object's thread; may end with the waiter.
    void answerNow(int value);
    bool isAnswered() const;
    int value() const;
    // The answer, once there is one.
    QCoro::Task<int> result();

signals:
    void answered(int value);

private:
    bool record(int value);
    void announce();

    mutable QMutex m_mutex;
    bool m_answered = false;
    bool m_announced = false;
    int m_value = 0;
};

} // namespace LatencyProbe
