/*
 * Draws a ring of equal dots on the circle inscribed in the item, rebuilding a CircleMesh at each
 * paint. dotRects places the dots. The setters and size changes request a paint, and
 * updatePaintNode fills one circle per rect.
 */
#include "DottedCircleShape.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
}

DottedCircleShape::DottedCircleShape(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void DottedCircleShape::setDotCount(int count)
{
    if (count == m_dotCount)
        return;
    m_dotCount = count;
    emit dotCountChanged();
    update();
}

void DottedCircleShape::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

QList<QRectF> DottedCircleShape::dotRects(int dotCount, const QRectF& rect)
{
    QList<QRectF> dots;
    if (dotCount < 1)
        return dots;
    // A non-square item uses half its smaller side, so the ring stays a circle.
    const double r = std::min(rect.width(), rect.height()) / 2;
    const QPointF c = rect.center();
    const double half = kDotDiameter / 2;
    dots.reserve(dotCount);
    for (int i = 0; i < dotCount; ++i) {
        // Starting a quarter turn back puts the first dot at the top. Because y grows downward,
        // rising angles run clockwise. For example, 4 dots in a 100 x 100 item centre on (50, 0),
        // (100, 50), (50, 100) and (0, 50).
        const double a = double(i) / dotCount * 2 * kPi - kPi / 2;
        const QPointF centre(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        dots.append(QRectF(centre.x() - half, centre.y() - half, kDotDiameter, kDotDiameter));
    }
    return dots;
}

void DottedCircleShape::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only a size change moves the dots, since they are placed in item coordinates.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode* DottedCircleShape::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    if (!node)
        node = CircleMesh::createNode();
    m_mesh.clear();
    for (const QRectF& dot : dotRects(m_dotCount, boundingRect()))
        m_mesh.addCircle(dot.center(), kDotDiameter / 2, m_color, 1.0);
    m_mesh.writeTo(*node);
    return node;
}
