#include "SoftShadow.h"

#include <QPainter>
#include <algorithm>

void SoftShadow::setCornerRadius(double radius)
{
    radius = std::max(0.0, radius);
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    invalidateMask();
    emit cornerRadiusChanged();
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
