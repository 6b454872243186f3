/*
 * Holds and steps the falling trails and the ambient dots of the rain, drawing every random value
 * from one Mersenne Twister. appear() records the canvas and seeds both lists, while resize()
 * updates the size and seeds drops only when there are none. frame() bumps the tick and moves each
 * drop down by its speed, decays any sideways push and recycles drops that have left the bottom.
 * pushDrops() kicks nearby drops sideways, and circles() turns the state into filled circles,
 * ambient dots first, using the tick for pulse and wobble.
 */
#include "RainSimulation.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kAmbientDotCount = 40;
constexpr double kPushReach = 100.0;
constexpr double kPushStrength = 40.0;
constexpr double kMinOpacity = 0.005;
} // namespace

RainSimulation::RainSimulation(int columnCount, double speedMultiplier, double globalOpacity)
    : m_columnCount(columnCount < 0 ? 0 : columnCount), m_speedMultiplier(speedMultiplier),
      m_globalOpacity(globalOpacity), m_random(QRandomGenerator::system()->generate())
{
}

double RainSimulation::uniform(double lo, double hi)
{
    // An empty or reversed range, or a NaN bound, returns lo rather than building a distribution
    // over it.
    if (!(hi > lo))
        return lo;
    // Closed range: the upper end is reachable.
    return std::uniform_real_distribution<double>(lo, std::nextafter(hi, hi + 1.0))(m_random);
}

int RainSimulation::uniformInt(int lo, int hi)
{
    // Both ends are included, so uniformInt(4, 12) can return 4 or 12.
    return std::uniform_int_distribution<int>(lo, hi)(m_random);
}

RainDrop RainSimulation::templateDrop(int column)
{
    RainDrop drop;
    drop.column = column;
    // The multiplier is applied when the drop is made, so changing it affects only drops created
    // afterwards.
    drop.speed = m_speedMultiplier * uniform(1.0, 3.5);
    drop.dotCount = uniformInt(4, 12);
    drop.dotSpacing = uniform(6, 14);
    drop.phase = uniform(0, kTwoPi);
    drop.brightness = uniform(0.5, 1.0);
    drop.wobbleAmp = uniform(0, 2.5);
    return drop;
}

RainDrop RainSimulation::makeDrop(int column, double /*height*/)
{
    RainDrop drop = templateDrop(column);
    // A recycled drop restarts 20 to 300 points above the top edge, so it re-enters after a short
    // gap; the height argument plays no part.
    drop.y = uniform(-300, -20);
    return drop;
}

void RainSimulation::seedDrops(QSizeF size)
{
    const double h = size.height();
    m_drops.clear();
    for (int c = 0; c < m_columnCount; ++c) {
        const int count = uniformInt(2, 4);
        for (int n = 0; n < count; ++n) {
            RainDrop drop = templateDrop(c);
            // Initial heads spread over [-h, h], so the screen starts with rain already partly
            // fallen instead of one wave entering from the top.
            drop.y = uniform(-h, h);
            m_drops.push_back(drop);
        }
    }
}

void RainSimulation::seedAmbientDots(QSizeF size)
{
    m_ambientDots.clear();
    m_ambientDots.reserve(kAmbientDotCount);
    for (int n = 0; n < kAmbientDotCount; ++n) {
        AmbientDot dot;
        dot.x = uniform(0, size.width());
        dot.y = uniform(0, size.height());
        dot.pulsePhase = uniform(0, kTwoPi);
        dot.pulseSpeed = uniform(0.3, 1.2);
        dot.baseOpacity = uniform(0.04, 0.12);
        dot.radius = uniform(1.0, 2.5);
        m_ambientDots.push_back(dot);
    }
}

void RainSimulation::appear(QSizeF size)
{
    m_canvasSize = size;
    seedDrops(size);
    seedAmbientDots(size);
}

void RainSimulation::resize(QSizeF size)
{
    m_canvasSize = size;
    if (m_drops.empty())
        seedDrops(size);
}

void RainSimulation::frame()
{
    ++m_tick;
    advanceDrops();
}

void RainSimulation::advanceDrops()
{
    const double height = m_canvasSize.height();
    // Until a positive height is known, drops stay still and none are recycled.
    if (!(height > 0))
        return;
    for (RainDrop& drop : m_drops) {
        drop.y += drop.speed;
        // While a push is fresh, its decay rate itself shrinks by 8% a frame, so the push fades
        // quickly and then more slowly; pushX 40 with decay 0.15 becomes 34 after one frame. Below
        // 0.01 a fixed 5% a frame takes over.
        if (drop.pushDecay > 0.01) {
            drop.pushX *= 1.0 - drop.pushDecay;
            drop.pushDecay *= 0.92;
        } else {
            drop.pushX *= 0.95;
        }
        // The trail is replaced once its top, measured as y minus spacing times dot count, lies
        // more than 20 points below the bottom edge.
        if (drop.y - drop.dotSpacing * drop.dotCount > height + 20)
            drop = makeDrop(drop.column, height);
    }
}

void RainSimulation::pushDrops(QPointF at)
{
    const double w = m_canvasSize.width() / m_columnCount;
    for (RainDrop& drop : m_drops) {
        const double cx = w * (drop.column + 0.5);
        const double dx = at.x() - cx;
        const double dy = at.y() - drop.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < kPushReach) {
            // The push points away from the touch and falls to zero at the reach; a touch 20
            // points right of the column centre at the head's height gives -20 / 20 × 0.8 × 40 =
            // -32.
            drop.pushX = -dx / std::max(d, 1.0) * (1.0 - d / kPushReach) * kPushStrength;
            drop.pushDecay = 0.15;
        }
    }
}

void RainSimulation::circles(QSizeF canvas, std::vector<DotCircle>& out) const
{
    out.clear();
    // The tick over 30 is seconds at 30 frames a second, so pulseSpeed is in radians per second.
    const double ambientT = double(m_tick) / 30.0;
    for (const AmbientDot& dot : m_ambientDots) {
        const double a = dot.baseOpacity + 0.06 * std::sin(ambientT * dot.pulseSpeed + dot.pulsePhase);
        if (a > kMinOpacity)
            out.push_back({QPointF(dot.x, dot.y), dot.radius, a * m_globalOpacity});
    }

    if (m_columnCount <= 0)
        return;
    const double columnWidth = canvas.width() / m_columnCount;
    // The wobble advances 1.5 radians per second of tick time.
    const double t = double(m_tick) / 30.0 * 1.5;
    const double bottom = canvas.height() + 10;
    for (const RainDrop& drop : m_drops) {
        if (drop.dotCount <= 0)
            continue;
        const double x = std::sin(t + drop.phase) * drop.wobbleAmp + drop.pushX + columnWidth * (drop.column + 0.5);
        for (int i = 0; i < drop.dotCount; ++i) {
            const double yi = drop.y - drop.dotSpacing * i;
            // Only dots from 10 points above the top to 10 below the bottom are emitted.
            if (!(yi > -10 && yi < bottom))
                continue;
            // f falls from 1 at the head; with 4 dots, dot 1 has f 0.75, opacity 0.2475 ×
            // brightness × global opacity and radius 1.8.
            const double f = 1.0 - double(i) / drop.dotCount;
            const bool head = i == 0;
            const double opacity =
                head ? drop.brightness * 0.5 * m_globalOpacity : (f * 0.25 + 0.06) * drop.brightness * m_globalOpacity;
            if (!(opacity > kMinOpacity))
                continue;
            out.push_back({QPointF(x, yi), head ? 2.5 : f * 0.8 + 1.2, opacity});
            // The head gets a second, 5-point circle at a quarter of its opacity as a glow, placed
            // right after it in the list.
            if (head)
                out.push_back({QPointF(x, yi), 5.0, opacity / 4});
        }
    }
}
