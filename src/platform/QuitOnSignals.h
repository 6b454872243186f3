#pragma once

#include "platform/SignalNotifier.h"

#include <QObject>
#include <initializer_list>

namespace platform {

// Quits the application on the given signals as the Quit action does, but only after the input the
// window system already holds is handled: a click released just before a logout's SIGTERM still
// flips its switch. More signals while that runs change nothing; the quit is already on its way.
class QuitOnSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitOnSignals(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);

    bool isValid() const { return m_notifier.isValid(); }

private:
    void quitAfterQueuedInput();

    SignalNotifier m_notifier;
    bool m_handlingInput = false;
};

} // namespace platform
