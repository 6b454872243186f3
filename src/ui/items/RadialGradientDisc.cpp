/*
 * Renders a radial fade into a premultiplied image on the CPU and shows it as one textured
 * scene-graph image node. The setters and geometryChange() only mark the image dirty and schedule
 * an update. updatePaintNode() calls render() again when the image is dirty or the window's device
 * pixel ratio has changed; otherwise it only sets the node's rect. render() samples fade() at
 * every pixel centre.
 */
#include "RadialGradientDisc.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <algorithm>
#include <cmath>

RadialGradientDisc::RadialGradientDisc(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RadialGradientDisc::setColor(const QColor& color)
{
    // An unchanged value returns early, so the image is not rebuilt and no change signal is sent.
    if (color == m_color)
        return;
    m_color = color;
    invalidate();
    emit colorChanged();
}

void RadialGradientDisc::setStartRadius(double radius)
{
    if (radius == m_startRadius)
        return;
    m_startRadius = radius;
    invalidate();
    emit startRadiusChanged();
}

void RadialGradientDisc::setEndRadius(double radius)
{
    if (radius == m_endRadius)
        return;
    m_endRadius = radius;
    invalidate();
    emit endRadiusChanged();
}

void RadialGradientDisc::invalidate()
{
    m_dirty = true;
    update();
}

void RadialGradientDisc::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only a change of size alters the image; a pure move keeps the current texture.
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

double RadialGradientDisc::fade(double distance, double startRadius, double endRadius)
{
    // Tested before the end radius, so when startRadius is at least endRadius the disc is solid up
    // to startRadius and the division below is never reached with a zero or negative span.
    if (distance <= startRadius)
        return 1;
    if (distance >= endRadius)
        return 0;
    // For example, start 10, end 30 and distance 25 give 5 / 20 = 0.25.
    return (endRadius - distance) / (endRadius - startRadius);
}

QImage RadialGradientDisc::render(QSizeF size, qreal devicePixelRatio, const QColor& color, double startRadius,
                                  double endRadius)
{
    // Pixel dimensions round up so a fractional size still covers the item; 10.3 points at ratio 2
    // gives 21 pixels.
    const QSize pixels(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    const QPointF centre(size.width() / 2, size.height() / 2);
    const float red = color.redF();
    const float green = color.greenF();
    const float blue = color.blueF();
    const float alpha = color.alphaF();
    auto channel = [](double value) { return uint(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Pixel centres are converted back to points so fade() compares them in the same units as
        // the radii.
        const double dy = (y + 0.5) / devicePixelRatio - centre.y();
        for (int x = 0; x < pixels.width(); ++x) {
            const double dx = (x + 0.5) / devicePixelRatio - centre.x();
            const double a = alpha * fade(std::hypot(dx, dy), startRadius, endRadius);
            // Every colour channel is scaled by the faded alpha because the image format is
            // premultiplied.
            line[x] = qRgba(int(channel(red * a)), int(channel(green * a)), int(channel(blue * a)), int(channel(a)));
        }
    }
    return image;
}

QSGNode* RadialGradientDisc::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(oldNode);
    QQuickWindow* win = window();
    // With no window or an empty size the node is deleted and nothing is drawn; a later update
    // builds a fresh node.
    if (!win || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    const qreal ratio = win->effectiveDevicePixelRatio();
    if (!node) {
        node = win->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture yet, so the image must be rendered whatever the dirty flag
        // says.
        m_dirty = true;
    }
    if (m_dirty || ratio != m_renderedRatio) {
        const QImage image = render(size(), ratio, m_color, m_startRadius, m_endRadius);
        node->setTexture(win->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas));
        m_dirty = false;
        // Remembering the ratio makes a move to a screen of another scale render the image again
        // at the new resolution.
        m_renderedRatio = ratio;
    }
    node->setRect(QRectF(0, 0, width(), height()));
    return node;
}
