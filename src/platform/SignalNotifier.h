#pragma once

#include <QObject>
#include <csignal>
#include <initializer_list>
#include <memory>

class QSocketNotifier;

namespace platform {

// Brings the given signals into the event loop of the thread that makes it. The handler only writes the
// signal's number into a socket pair (nothing else is safe in a handler); the other end is read by a
// socket notifier, which emits received() for each signal. A signal that is ignored when it is made
// stays ignored, as whoever started the process asked (nohup, a background job of a script).
// The handler and its pair stay for the rest of the process: a signal that comes while the process
// winds down (after the notifier is gone) is swallowed, never the default action that would kill it
// half way through its teardown. Signals that came while no notifier was listening are dropped. One
// notifier at a time.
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
    bool m_valid = false;
};

} // namespace platform
