/*
 * Renders the rain simulation as white circles, stepped by the shared ambient clock while the item
 * is in a window and visible. updateRunning attaches on appearing and detaches on leaving. The
 * first step that finds a size calls appear; every step then advances a frame and requests a
 * paint. updatePaintNode turns the simulation's circles into mesh. When interactive, a released
 * touch pushes drops and plays a soft haptic.
 */
#include "MatrixRainEffect.h"

#include "AmbientClock.h"

#include "models/Haptics.h"

MatrixRainEffect::MatrixRainEffect(QQuickItem* parent) : QQuickItem(parent), m_simulation(0, 1.0, 1.0)
{
    setFlag(ItemHasContents);
    // Room for 800 circles before the mesh vectors grow.
    m_mesh.reserve(800);
}

MatrixRainEffect::~MatrixRainEffect()
{
    // The clock keeps bare subscriber pointers, so without this a destroyed item would keep the
    // timer running.
    AmbientClock::shared().detach(this);
}

void MatrixRainEffect::setColumnCount(int count)
{
    if (count == m_simulation.columnCount())
        return;
    m_simulation.setColumnCount(count);
    emit columnCountChanged();
}

void MatrixRainEffect::setSpeedMultiplier(double multiplier)
{
    if (multiplier == m_simulation.speedMultiplier())
        return;
    m_simulation.setSpeedMultiplier(multiplier);
    emit speedMultiplierChanged();
}

void MatrixRainEffect::setGlobalOpacity(double opacity)
{
    if (opacity == m_simulation.globalOpacity())
        return;
    m_simulation.setGlobalOpacity(opacity);
    emit globalOpacityChanged();
    // This repaints at once instead of waiting for the next step, which only comes while running.
    update();
}

void MatrixRainEffect::setInteractive(bool interactive)
{
    if (interactive == m_interactive)
        return;
    m_interactive = interactive;
    // With no accepted buttons, the item is sent no presses at all.
    setAcceptedMouseButtons(interactive ? Qt::LeftButton : Qt::NoButton);
    emit interactiveChanged();
}

void MatrixRainEffect::advanceFrame()
{
    // Coming on screen is seen at the first frame that has a size: a window lays its items out after
    // they enter it, and a rain seeded on a zero size would start all its drops at the top edge.
    if (!m_onScreen && !size().isEmpty()) {
        m_onScreen = true;
        m_simulation.appear(size());
    }
    m_simulation.frame();
    emit frameCountChanged();
    update();
}

void MatrixRainEffect::updateRunning()
{
    const bool shouldRun = window() && isVisible();
    // This is cleared even when the item is already stopped, so every return to the screen calls
    // appear afresh.
    if (!shouldRun)
        m_onScreen = false;
    if (shouldRun == m_running)
        return;
    m_running = shouldRun;
    AmbientClock& clock = AmbientClock::shared();
    if (shouldRun) {
        clock.attach(this);
        connect(&clock, &AmbientClock::stepped, this, &MatrixRainEffect::advanceFrame);
    } else {
        clock.detach(this);
        disconnect(&clock, &AmbientClock::stepped, this, nullptr);
    }
    emit runningChanged();
}

void MatrixRainEffect::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Before the first appear there is nothing to resize; appear takes the size when it runs.
    if (m_onScreen && newGeometry.size() != oldGeometry.size())
        m_simulation.resize(newGeometry.size());
}

void MatrixRainEffect::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        updateRunning();
}

void MatrixRainEffect::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press is what brings the release; nothing happens until the touch ends.
    event->setAccepted(m_interactive);
}

void MatrixRainEffect::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    // Drops are pushed at the point where the touch ends, in item coordinates.
    m_simulation.pushDrops(event->position());
    Haptics::shared().softGen().impactOccurred();
}

QSGNode* MatrixRainEffect::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    m_simulation.circles(size(), m_circles);
    m_circleCount = int(m_circles.size());
    return m_mesh.drawWhite(oldNode, m_circles);
}
