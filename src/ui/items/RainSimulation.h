#pragma once

#include "DotCircle.h"

#include <QPointF>
#include <QSizeF>
#include <random>
#include <vector>

// One falling trail: a bright head dot with a fading tail above it.
struct RainDrop {
    int column = 0;
    double y = 0;     // head position, downward from the top edge
    double speed = 0; // points per frame
    int dotCount = 0; // head included
    double dotSpacing = 0;
    double phase = 0; // wobble phase, radians
    double brightness = 0;
    double wobbleAmp = 0;
    double pushX = 0; // sideways displacement from a touch
    double pushDecay = 0;
};

// One faint pulsing background dot.
struct AmbientDot {
    double x = 0;
    double y = 0;
    double pulsePhase = 0;
    double pulseSpeed = 0; // radians per 30 frames
    double baseOpacity = 0;
    double radius = 0;
};

// The state and rules of the dot-matrix rain, free of any drawing API so it can be stepped and checked
// frame by frame. The item that shows it calls appear() when it comes on screen, resize() on size
// changes and frame() once per frame, then draws what circles() returns.
class RainSimulation {
public:
    RainSimulation(int columnCount, double speedMultiplier, double globalOpacity);

    int columnCount() const { return m_columnCount; }
    double speedMultiplier() const { return m_speedMultiplier; }
    double globalOpacity() const { return m_globalOpacity; }
    void setGlobalOpacity(double opacity) { m_globalOpacity = opacity; }
    // Takes effect at the next seeding.
    void setColumnCount(int count) { m_columnCount = count < 0 ? 0 : count; }
    void setSpeedMultiplier(double multiplier) { m_speedMultiplier = multiplier; }

    // Coming on screen: a fresh rain and a fresh ambient field at this size; the tick keeps counting.
    void appear(QSizeF size);
    // The canvas changed size: only an empty drop list is seeded again; ambient dots stay put.
    void resize(QSizeF size);
    // One frame: the tick advances, then the drops.
    void frame();
    // A touch ended here: drops whose head is within 100 pt are pushed away from it.
    void pushDrops(QPointF at);

    void seedDrops(QSizeF size);
    void seedAmbientDots(QSizeF size);
    void advanceDrops();
    RainDrop makeDrop(int column, double height);

    // What to fill this frame for a canvas of the given size: ambient dots, then the drops (each head
    // followed by its glow).
    void circles(QSizeF canvas, std::vector<DotCircle>& out) const;

    QSizeF canvasSize() const { return m_canvasSize; }
    quint64 tick() const { return m_tick; }
    const std::vector<RainDrop>& drops() const { return m_drops; }
    std::vector<RainDrop>& drops() { return m_drops; }
    const std::vector<AmbientDot>& ambientDots() const { return m_ambientDots; }

    // Fixes the random sequence (tests); the default seed comes from the system.
    void seed(quint32 value) { m_random.seed(value); }

private:
    double uniform(double lo, double hi);
    int uniformInt(int lo, int hi);
    RainDrop templateDrop(int column);

    int m_columnCount;
    double m_speedMultiplier;
    double m_globalOpacity;
    std::vector<RainDrop> m_drops;
    std::vector<AmbientDot> m_ambientDots;
    QSizeF m_canvasSize{0, 0};
    quint64 m_tick = 0;
    std::mt19937 m_random;
};
