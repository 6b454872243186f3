#include "services/LatencyProbe.h"

#include <QCoro/QCoroSignal>
#include <QCoreApplication>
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

// Set as the application starts to quit; probes asked for after that are not started.
bool g_quitting = false;

void watchForTheQuit() {
    static const bool watching = [] {
        QCoreApplication* app = QCoreApplication::instance();
        if (app)
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { g_quitting = true; });
        return app != nullptr;
    }();
    Q_UNUSED(watching);
}
} // namespace

int millisecondsFrom(qint64 elapsedNanoseconds) {
    return int(qMax<qint64>(1, elapsedNanoseconds / 1'000'000));
}

bool OneShotResult::record(int value) {
    QMutexLocker lock(&m_mutex);
    if (m_answered)
        return false;
    m_answered = true;
    m_value = value;
    return true;
}

void OneShotResult::announce() {
    int value = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_announced)
            return;
        m_announced = true;
        value = m_value;
    }
    emit answered(value);
}

bool OneShotResult::answer(int value) {
    if (!record(value))
        return false;
    // Always through the event loop, so a waiter that checked isAnswered() just before cannot miss it.
    QMetaObject::invokeMethod(this, [this] { announce(); }, Qt::QueuedConnection);
    return true;
}

void OneShotResult::answerNow(int value) {
    record(value);
    announce();
    // Waiters hear of it through a queued call (the signal's awaiter queues it): delivered here, as no
    // event loop will. A waiter may end this object's life as it goes on.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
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
    watchForTheQuit();
    if (port == 0 || g_quitting)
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
    // No event loop turns after the quit: a probe still waiting then would never be answered, and its
    // coroutine would outlive the process with no owner. The quit answers it at once.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &result, [&result] { result.answerNow(kUnreachable); });
    timeout.start(kTimeoutMs);
    s->connectToHost(host, port);

    const int ms = co_await result.result();
    co_return ms;
}

} // namespace LatencyProbe
