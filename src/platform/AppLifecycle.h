#pragma once

#include <QObject>

namespace platform {

// The app's life-cycle notifications: the app is about to leave the foreground (will resign active) or
// has come back to it (did become active). Fed by the GUI application's state when there is one; tests
// and headless runs call notifyWillResignActive() / notifyDidBecomeActive() directly.
class AppLifecycle : public QObject {
    Q_OBJECT

public:
    // The process-wide source, created on first use on the main thread.
    static AppLifecycle& shared();

    void notifyWillResignActive() { emit willResignActive(); }
    void notifyDidBecomeActive() { emit didBecomeActive(); }

signals:
    void willResignActive();
    void didBecomeActive();

private:
    AppLifecycle();
    bool m_active = true;
};

} // namespace platform
