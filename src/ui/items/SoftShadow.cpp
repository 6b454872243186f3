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

void SoftShadow::setDrawnBlur(double blur)
{
    blur = std::max(0.0, blur);
    if (blur == m_drawnBlur)
        return;
    m_drawnBlur = blur;
    update();
    emit drawnBlurChanged();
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

QList<SymbolIcon::Piece> SoftShadow::drawnPieces(const QRectF& full, const QRectF& hole) const
{
    if (m_drawnBlur <= 0 || m_drawnBlur == blur() || blur() <= 0)
        return SymbolIcon::drawnPieces(full, hole);
    // The item's own rect stays in place, less the hole; the eight pieces of the room around it scale
    // outwards from its edges.
    const double k = m_drawnBlur / blur();
    const double w = width();
    const double h = height();
    const double sourceX[] = {full.left(), 0, w, full.right()};
    const double sourceY[] = {full.top(), 0, h, full.bottom()};
    const double targetX[] = {full.left() * k, 0, w, w + (full.right() - w) * k};
    const double targetY[] = {full.top() * k, 0, h, h + (full.bottom() - h) * k};
    QList<Piece> result = SymbolIcon::drawnPieces(QRectF(0, 0, w, h), hole);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue;
            result.append({QRectF(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1])),
                           QRectF(QPointF(sourceX[column], sourceY[row]), QPointF(sourceX[column + 1], sourceY[row + 1]))});
        }
    }
    return result;
}
