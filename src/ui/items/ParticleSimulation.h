#pragma once

#include "DotCircle.h"

#include <QSizeF>
#include <QtGlobal>
#include <functional>
#include <vector>

// The drifting, twinkling dots behind the earn-time screen, free of any drawing API so the formulas can be
// checked step by step. Animation time counts clock steps (30 a second), not wall time: a slower clock
// slows the drift and the twinkle with it.
class ParticleSimulation {
public:
    struct Particle {
        double x = 0;           // horizontal centre; never changes
        double y = 0;           // vertical centre at time 0
        double speed = 0;       // points per second of animation time, downwards
        double radius = 0;      // points
        double baseOpacity = 0; // peak opacity
        double phase = 0;       // twinkle offset, radians
    };

    // A uniform integer in [0, 2^53], both ends included.
    using RandomSource = std::function<quint64()>;
    static constexpr quint64 kRandomTop = quint64(1) << 53;
    static constexpr int kStepsPerSecond = 30;
    // How far below the bottom edge a dot drifts before it comes back at the top.
    static constexpr double kWrapMargin = 20;
    // Dots fainter than this are not drawn.
    static constexpr double kVisibleOpacity = 0.005;

    // `random` defaults to the system's random source.
    explicit ParticleSimulation(int particleCount, RandomSource random = {});

    int particleCount() const { return m_particleCount; }
    // Takes effect at the next seeding; a negative count means none.
    void setParticleCount(int count) { m_particleCount = count < 0 ? 0 : count; }

    // A fresh random set for an area of this size; the tick keeps counting.
    void seed(QSizeF area);
    // One clock step (wraps at 2^64).
    void step() { ++m_tick; }

    quint64 tick() const { return m_tick; }
    void setTick(quint64 tick) { m_tick = tick; }
    double time() const { return double(m_tick) / kStepsPerSecond; }
    const std::vector<Particle>& particles() const { return m_particles; }
    std::vector<Particle>& particles() { return m_particles; }

    // A value in [lower, upper] from one draw r of [0, 2^53]; exactly `upper` when r = 2^53.
    static double scaled(double lower, double upper, quint64 r);
    // The twinkling opacity of a dot at animation time t.
    static double opacityAt(const Particle& particle, double t);
    // The drawn centre height of a dot at animation time t on a canvas `height` high.
    static double wrappedY(const Particle& particle, double t, double height);

    // The circles to fill now on a canvas `height` high, in list order (the width is not used).
    void circles(double height, std::vector<DotCircle>& out) const;

private:
    double draw(double lower, double upper) { return scaled(lower, upper, m_random()); }

    int m_particleCount;
    RandomSource m_random;
    std::vector<Particle> m_particles;
    quint64 m_tick = 0;
};
