#include "SoftShadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

void SoftShadow::setCornerRadius(double radius)
{
    radius = std::max(0.0, radius);
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    invalidateMask();
    emit cornerRadiusChanged();
}

void SoftShadow::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    update();
    emit coveredChanged();
}

QRectF SoftShadow::coveredRect() const
{
    if (!m_covered)
        return {};
    // Between the rounded corners the face covers its whole height; a point is kept free at every edge
    // for the face's antialiased rim.
    const double inset = std::ceil(std::min(m_cornerRadius, std::min(width(), height()) / 2.0)) + 1;
    return QRectF(inset, 1, width() - 2 * inset, height() - 2);
}

QImage SoftShadow::renderShape(QSize size) const
{
    if (size.isEmpty())
        return {};
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    // The corner in pixels: the item's size in points maps onto `size`.
    const double scale = width() > 0 ? size.width() / width() : 1.0;
    const double corner = std::min(m_cornerRadius * scale, std::min(size.width(), size.height()) / 2.0);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), corner, corner);
    return shape;
}
