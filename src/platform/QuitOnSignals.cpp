#include "platform/QuitOnSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>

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
        // A round trip to the display server first, where there is one (it then handles what arrived),
        // so input it sent before the signal is here; then the window system's own queue is handled.
        // Only that queue where nothing needs a round trip: a posted call must not start new work (a
        // probe, a fetch) on the way out.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            const QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
            if (platform && platform->hasCapability(QPlatformIntegration::SyncState))
                QGuiApplication::sync();
            QWindowSystemInterface::flushWindowSystemEvents();
        }
    }
    QCoreApplication::quit();
}

} // namespace platform
