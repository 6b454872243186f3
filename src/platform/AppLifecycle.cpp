/*
 * Turns the GUI application's state changes into the two life-cycle signals, emitting only when
 * the active side actually flips.
 */
#include "platform/AppLifecycle.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace platform {

AppLifecycle::AppLifecycle() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application no connection is made and m_active stays true, so only direct
    // notify calls emit.
    if (!app)
        return;
    m_active = app->applicationState() == Qt::ApplicationActive;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        // A move between two non-active states, such as inactive to hidden, emits nothing.
        if (active == m_active)
            return;
        m_active = active;
        if (active)
            notifyDidBecomeActive();
        else
            notifyWillResignActive();
    });
}

AppLifecycle& AppLifecycle::shared() {
    static AppLifecycle* instance = new AppLifecycle; // lives for the process
    return *instance;
}

} // namespace platform
