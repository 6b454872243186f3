#include "services/LatencyProbe.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace LatencyProbe {

namespace {
struct SocketDeleter {
    void operator()(QTcpSocket* socket) const {
        socket->disconnect(); // its handlers refer to the probe's own state
        socket->abort();
        socket->deleteLater();
    }
};
} // namespace

int millisecondsFrom(qint64 elapsedNanoseconds) {
    return int(qMax<qint64>(1, elapsedNanoseconds / 1'000'000));
}

bool OneShotResult::answer(int value) {
    {
        QMutexLocker lock(&m_mutex);
        if (m_answered)
            return false;
        m_answered = true;
        m_value = value;
    }
    // Always through the event loop, so a waiter that checked isAnswered() just before cannot miss it.
    QMetaObject::invokeMethod(
        this, [this, value] { emit answered(value); }, Qt::QueuedConnection);
    return true;
}

bool OneShotResult::isAnswered() const {
    QMutexLocker lock(&m_mutex);
    return m_answered;
}

int OneShotResult::value() const {
    QMutexLocker lock(&m_mutex);
    return m_value;
}

QCoro::Task<int> OneShotResult::result() {
    if (!isAnswered())
        co_await qCoro(this, &OneShotResult::answered);
    co_return value();
}

QCoro::Task<int> tcpPing(QString host, quint16 port) {
    if (port == 0)
        co_return kUnreachable;

    QElapsedTimer clock;
    clock.start();
    OneShotResult result;
    std::unique_ptr<QTcpSocket, SocketDeleter> socket(new QTcpSocket);
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);

    QTcpSocket* s = socket.get();
    QObject::connect(s, &QTcpSocket::connected, &result, [s, &clock, &result] {
        s->abort();
        result.answer(millisecondsFrom(clock.nsecsElapsed()));
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, &result, [&result] { result.answer(kUnreachable); });
    QObject::connect(&timeout, &QTimer::timeout, &result, [s, &result] {
        s->abort();
        result.answer(kUnreachable);
    });
    timeout.start(kTimeoutMs);
    s->connectToHost(host, port);

    const int ms = co_await result.result();
    co_return ms;
}

} // namespace LatencyProbe
