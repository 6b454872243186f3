#pragma once

// The connecting spin of the power button's dot ring: five eased turns in three seconds with one haptic
// per dot spacing that the ring passes, light while the ring moves fast and a selection tick while it is
// slow. Pure arithmetic on elapsed seconds, so the whole schedule can be checked tick by tick.
class ConnectingSpin {
public:
    enum class Haptic { None, Light, Selection };

    struct Step {
        double rotation = 0;
        Haptic haptic = Haptic::None;
        bool finished = false;
    };

    ConnectingSpin(double totalDuration = 3.0, double totalRotations = 1800.0, double dotsInRing = 16.0);

    // Quartic ease-in-out: 8t^4 below one half, 1 - (2 - 2t)^4 / 2 from there; not clamped.
    static double ease(double t);

    void start(double nowSeconds);
    // One timer tick at `nowSeconds`; does nothing (and reports finished) when not running.
    Step tick(double nowSeconds);
    void stop();

    bool isRunning() const { return m_running; }
    double rotation() const { return m_rotation; }
    double lastHapticAngle() const { return m_lastHapticAngle; }
    double totalDuration() const { return m_totalDuration; }

private:
    double m_totalDuration;
    double m_totalRotations;
    double m_dotsInRing;
    double m_startTime = 0;
    bool m_running = false;
    double m_rotation = 0;
    double m_lastHapticAngle = 0;
};
