#pragma once

#include "CircleMesh.h"
#include "ParticleSimulation.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The earn-time screen's background: small white dots drifting down and twinkling, drawn as scene-graph
// geometry on the shared ambient clock (at most 30 times a second). White on transparent; the screen
// supplies the black. Each time it comes on screen it seeds a fresh field for its size at that moment.
class AdBackgroundEffect : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int particleCount READ particleCount WRITE setParticleCount NOTIFY particleCountChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(qint64 tick READ tick NOTIFY tickChanged)
    // Circles filled by the last drawing.
    Q_PROPERTY(int circleCount READ circleCount NOTIFY tickChanged)

public:
    explicit AdBackgroundEffect(QQuickItem* parent = nullptr);
    ~AdBackgroundEffect() override;

    int particleCount() const { return m_simulation.particleCount(); }
    // Takes effect at the next seeding.
    void setParticleCount(int count);
    bool isRunning() const { return m_running; }
    qint64 tick() const { return qint64(m_simulation.tick()); }
    int circleCount() const { return m_circleCount; }
    const ParticleSimulation& simulation() const { return m_simulation; }

signals:
    void particleCountChanged();
    void runningChanged();
    void tickChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void updateRunning();
    void step();

    ParticleSimulation m_simulation;
    CircleMesh m_mesh;
    std::vector<DotCircle> m_circles;
    bool m_running = false;
    bool m_seeded = false; // seeded since it last came on screen
    int m_circleCount = 0;
};
