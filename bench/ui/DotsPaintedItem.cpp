/*
 * Animates a field of dots: setCount fills the list with random positions, speeds, radii and
 * opacities, the 34 ms precise timer moves each dot down by its speed and requests a repaint, and
 * paint draws each dot as an antialiased circle.
 */
#include "DotsPaintedItem.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTimerEvent>

DotsPaintedItem::DotsPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    m_timer.start(34, Qt::PreciseTimer, this);
}

void DotsPaintedItem::setCount(int count)
{
    auto* random = QRandomGenerator::global();
    m_dots.clear();
    for (int i = 0; i < count; ++i)
        m_dots.push_back({random->bounded(390.0), random->bounded(844.0), 0.3 + random->bounded(1.0),
                          1.2 + random->bounded(3.8), 0.02 + random->bounded(0.1)});
}

void DotsPaintedItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return;
    const double h = height() > 0 ? height() : 844;
    for (Dot& dot : m_dots) {
        dot.y += dot.speed;
        // A dot more than 10 px below the bottom restarts 10 px above the top; with the 844
        // fallback height it wraps once y exceeds 854.
        if (dot.y > h + 10)
            dot.y = -10;
    }
    update();
}

void DotsPaintedItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const Dot& dot : m_dots) {
        painter->setBrush(QColor::fromRgbF(1, 1, 1, dot.opacity));
        painter->drawEllipse(QPointF(dot.x, dot.y), dot.radius, dot.radius);
    }
}
