#include "platform/QuitOnSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopedValueRollback>

namespace platform {

QuitOnSignals::QuitOnSignals(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent), m_notifier(signalNumbers)
{
    connect(&m_notifier, &SignalNotifier::received, this, &QuitOnSignals::quitAfterQueuedInput);
}

void QuitOnSignals::quitAfterQueuedInput()
{
    // Handling the input runs the event loop, where the next signal may come in.
    if (m_handlingInput)
        return;
    {
        const QScopedValueRollback handling(m_handlingInput, true);
        // A round trip to the display server first (where it has one), so that input it sent before the
        // signal is here, then everything queued is handled.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::sync();
        QCoreApplication::processEvents();
    }
    QCoreApplication::quit();
}

} // namespace platform
