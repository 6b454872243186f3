#include "AdBackgroundEffect.h"

#include "AmbientClock.h"

AdBackgroundEffect::AdBackgroundEffect(QQuickItem* parent) : QQuickItem(parent), m_simulation(0)
{
    setFlag(ItemHasContents);
}

AdBackgroundEffect::~AdBackgroundEffect()
{
    AmbientClock::shared().detach(this);
}

void AdBackgroundEffect::setParticleCount(int count)
{
    if (count == m_simulation.particleCount())
        return;
    m_simulation.setParticleCount(count);
    m_mesh.reserve(m_simulation.particleCount());
    emit particleCountChanged();
}

void AdBackgroundEffect::step()
{
    // Coming on screen is seen at the first step that finds the item laid out: the shared clock may step
    // between the item entering the window and the window giving it its size, and a field seeded on a
    // zero size would start every particle in the top-left corner.
    if (!m_seeded && !size().isEmpty()) {
        m_seeded = true;
        m_simulation.seed(size());
    }
    m_simulation.step();
    emit tickChanged();
    update();
}

void AdBackgroundEffect::updateRunning()
{
    const bool shouldRun = window() && isVisible();
    if (shouldRun == m_running)
        return;
    m_running = shouldRun;
    AmbientClock& clock = AmbientClock::shared();
    if (shouldRun) {
        m_seeded = false;
        clock.attach(this);
        connect(&clock, &AmbientClock::stepped, this, &AdBackgroundEffect::step);
    } else {
        clock.detach(this);
        disconnect(&clock, &AmbientClock::stepped, this, nullptr);
    }
    emit runningChanged();
}

void AdBackgroundEffect::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        updateRunning();
}

QSGNode* AdBackgroundEffect::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    m_simulation.circles(height(), m_circles);
    m_circleCount = int(m_circles.size());
    return m_mesh.drawWhite(oldNode, m_circles);
}
