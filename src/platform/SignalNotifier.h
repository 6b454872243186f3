#pragma once

#include <QList>
#include <QObject>
#include <csignal>
#include <initializer_list>
#include <memory>
#include <utility>

class QSocketNotifier;

namespace platform {

// Brings the given signals into the event loop of the thread that makes it. The handler only writes the
// signal's number into a socket pair (nothing else is safe in a handler); the other end is read by a
// socket notifier, which emits received() for each signal. A signal that is ignored when it is made
// stays ignored, as whoever started the process asked (nohup, a background job of a script). One per
// process: the handler has one pair. The previous handlers come back when it goes.
class SignalNotifier : public QObject {
    Q_OBJECT

public:
    explicit SignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalNotifier() override;

    // False when the socket pair or a handler could not be set up; the signals then keep their old action.
    bool isValid() const { return m_valid; }

signals:
    void received(int signalNumber);

private:
    void readSignals();

    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<std::pair<int, struct sigaction>> m_previous; // each signal taken over, with its former action
    bool m_valid = false;
};

} // namespace platform
