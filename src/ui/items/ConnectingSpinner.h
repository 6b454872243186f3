#pragma once

#include "ConnectingSpin.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Drives a ConnectingSpin from a 16 ms timer on the GUI thread and plays its haptics on the shared
// generators. The power button binds its spinning ring's rotation to `rotation`.
class ConnectingSpinner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double rotation READ rotation NOTIFY rotationChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    static constexpr int kTickIntervalMs = 16;

    explicit ConnectingSpinner(QObject* parent = nullptr);

    double rotation() const { return m_spin.rotation(); }
    bool isRunning() const { return m_timer.isActive(); }

    // From the top: angle 0, no haptic yet.
    Q_INVOKABLE void start();
    // Stops at once; the ring keeps its angle.
    Q_INVOKABLE void stop();

signals:
    void rotationChanged();
    void runningChanged();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ConnectingSpin m_spin;
    QBasicTimer m_timer;
    QElapsedTimer m_clock;
};
