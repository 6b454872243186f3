#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The one clock of every endless ambient motion (rain, rings, pulses, particles). It steps 30 times a
// second while anything is attached and stops when nothing is, so all ambient motion lands on the same
// frames and the window renders nothing when nothing moves.
class AmbientClock : public QObject {
    Q_OBJECT

public:
    static constexpr int kStepsPerSecond = 30;
    static constexpr int kIntervalMs = 33;

    static AmbientClock& shared();

    // The clock runs while at least one subscriber is attached; attaching twice counts once.
    void attach(const QObject* subscriber);
    void detach(const QObject* subscriber);
    bool isRunning() const { return m_timer.isActive(); }
    // Steps taken since the process started.
    quint64 steps() const { return m_steps; }
    // One step now, as the timer would take it (tests drive the clock with it).
    void step();

signals:
    void stepped();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    AmbientClock() = default;
    void updateTimer();

    QBasicTimer m_timer;
    QSet<const QObject*> m_subscribers;
    quint64 m_steps = 0;
};

// QML's handle on the ambient clock: while `running`, counts the clock's steps and publishes them as
// animation time in seconds (steps / 30), so a binding can turn time into an angle or a scale.
class AmbientTimeline : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)

public:
    explicit AmbientTimeline(QObject* parent = nullptr) : QObject(parent) {}
    ~AmbientTimeline() override;

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    double time() const { return double(m_steps) / AmbientClock::kStepsPerSecond; }
    // Back to time 0 (a screen that opens again starts its motion from the beginning).
    Q_INVOKABLE void restart();
    // How far `time` is into the current round of a motion repeated every `period` seconds, 0 to 1.
    // Bindings pass `time` in, so that they follow it.
    Q_INVOKABLE static double cycle(double time, double period);
    // The same round played forward and back: 0 to 1 over the first half of `period`, back over the second.
    Q_INVOKABLE static double swing(double time, double period);
    // `progress` (0 to 1) through a one-segment cubic bezier timing curve in easing.bezierCurve's layout
    // (c1x, c1y, c2x, c2y, 1, 1), the curves of Theme.
    Q_INVOKABLE static double ease(const QVariantList& curve, double progress);

signals:
    void runningChanged();
    void timeChanged();

private:
    bool m_running = false;
    quint64 m_steps = 0;
};
