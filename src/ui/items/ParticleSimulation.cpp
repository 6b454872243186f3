/*
 * Seeds a field of drifting, twinkling particles from a pluggable random source and turns it into
 * circles for the current tick. seed() fills in each particle's attributes through draw(), which
 * maps one raw integer onto a range with scaled(). circles() then evaluates opacityAt() and
 * wrappedY() at time(), which is the tick divided by 30, and skips dots too faint to show. Seeding
 * again replaces the list but leaves the tick counting.
 */
#include "ParticleSimulation.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

ParticleSimulation::ParticleSimulation(int particleCount, RandomSource random)
    : m_particleCount(std::max(0, particleCount)), m_random(std::move(random))
{
    if (!m_random) {
        // With no source supplied, a 64-bit Mersenne Twister seeded once from the system generator
        // yields integers in [0, 2^53], as RandomSource requires.
        auto engine = std::make_shared<std::mt19937_64>(QRandomGenerator::system()->generate64());
        m_random = [engine] { return std::uniform_int_distribution<quint64>(0, kRandomTop)(*engine); };
    }
}

double ParticleSimulation::scaled(double lower, double upper, quint64 r)
{
    if (r >= kRandomTop)
        return upper;
    // Multiplying by 2^-53 turns r into a fraction below 1; for example r = 2^52 gives 0.5, so
    // draw(5, 20) yields 12.5.
    return lower + (upper - lower) * (double(r) * std::ldexp(1.0, -53));
}

void ParticleSimulation::seed(QSizeF area)
{
    // A zero or negative side counts as one point, so every particle still gets a finite position.
    const double width = std::max(area.width(), 1.0);
    const double height = std::max(area.height(), 1.0);
    m_particles.clear();
    m_particles.reserve(size_t(m_particleCount));
    for (int i = 0; i < m_particleCount; ++i) {
        Particle p;
        // Drawn in this order, so a given random sequence always gives the same field.
        p.x = draw(0, width);
        p.y = draw(0, height);
        p.speed = draw(5, 20);
        p.radius = draw(1, 2.5);
        p.baseOpacity = draw(0.03, 0.1);
        p.phase = draw(0, 2 * std::numbers::pi);
        m_particles.push_back(p);
    }
}

double ParticleSimulation::opacityAt(const Particle& particle, double t)
{
    return particle.baseOpacity * (0.7 + 0.3 * std::sin(0.8 * t + particle.phase));
}

double ParticleSimulation::wrappedY(const Particle& particle, double t, double height)
{
    const double span = height + kWrapMargin;
    // For example, height 100 gives span 120; with y 50, speed 10 and t 10 the sum is 150, which
    // wraps to 30.
    double y = std::fmod(particle.y + t * particle.speed, span);
    // fmod keeps the sign of its first argument, so a negative sum is shifted up by one span into
    // [0, span).
    if (y < 0)
        y += span;
    return y;
}

void ParticleSimulation::circles(double height, std::vector<DotCircle>& out) const
{
    out.clear();
    const double t = time();
    for (const Particle& p : m_particles) {
        const double opacity = opacityAt(p, t);
        if (opacity <= kVisibleOpacity)
            continue;
        out.push_back({QPointF(p.x, wrappedY(p, t, height)), p.radius, opacity});
    }
}
