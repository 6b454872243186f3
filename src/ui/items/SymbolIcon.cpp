/*
 * Draws a bundled SVG symbol as a texture. The shape is rasterised at device pixels, padded and
 * box-blurred into a cached mask, then tinted with the colour and uploaded to one image node.
 * Setters only set m_maskDirty (name, size, blur) or m_imageDirty (colour) and call update();
 * updatePaintNode consumes the flags on the render side and rebuilds the mask before the tint. The
 * node and its children draw the pieces drawnPieces chooses, so a subclass can supply its own
 * shape through renderShape and leave out the part coveredRect reports.
 */
#include "SymbolIcon.h"

#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <algorithm>
#include <cmath>

namespace {
// One pass of a box blur of radius r over the rows (horizontal) or columns of a premultiplied image.
void boxBlur(QImage& image, int r, bool horizontal)
{
    if (r < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // The line is copied out first because results are written back in place, while the running
    // sum still needs the original pixels behind and ahead of the one being written.
    std::vector<quint32> line(static_cast<size_t>(length));
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    // Stride counts 32-bit pixels, which holds for the premultiplied ARGB32 mask that blurred()
    // builds.
    const int stride = image.bytesPerLine() / 4;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> quint32& { return horizontal ? bits[l * stride + i] : bits[i * stride + l]; };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        // Each byte channel is averaged on its own; on premultiplied pixels this keeps colour and
        // alpha consistent.
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const quint32 p = line[size_t(i)];
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * int((p >> (8 * c)) & 0xff);
        };
        // The window starts at [-r, r]; positions outside the line add nothing, so edges average
        // against transparent.
        for (int i = -r; i <= r; ++i)
            add(i, 1);
        const int n = 2 * r + 1;
        for (int i = 0; i < length; ++i) {
            quint32 p = 0;
            for (int c = 0; c < 4; ++c)
                p |= quint32(sum[c] / n) << (8 * c);
            at(i) = p;
            // Slide the window from [i-r, i+r] to [i-r+1, i+r+1] for the next pixel.
            add(i - r, -1);
            add(i + r + 1, 1);
        }
    }
}
} // namespace

SymbolIcon::SymbolIcon(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void SymbolIcon::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    invalidateMask();
    emit nameChanged();
}

void SymbolIcon::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    // Only the tint changes, so the cached mask is reused and no blur is redone.
    m_imageDirty = true;
    update();
    emit colorChanged();
}

void SymbolIcon::setBlur(double blur)
{
    if (blur == m_blur)
        return;
    // A negative blur is stored as 0.
    m_blur = std::max(0.0, blur);
    invalidateMask();
    emit blurChanged();
}

void SymbolIcon::invalidateMask()
{
    m_maskDirty = true;
    m_imageDirty = true;
    update();
}

void SymbolIcon::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // A hidden item skips building its mask in updatePaintNode, so showing it asks for a frame
    // that builds it.
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
}

void SymbolIcon::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone keeps the mask; only a new size needs a new raster.
    if (newGeometry.size() != oldGeometry.size())
        invalidateMask();
}

QImage SymbolIcon::renderMask(const QString& name, QSize size, int padding, double blurRadius)
{
    if (name.isEmpty() || size.isEmpty())
        return {};
    // setScaledSize makes the SVG raster at exactly `size` pixels. A missing symbol reads as a
    // null image, which blurred() passes on as null.
    QImageReader reader(QStringLiteral(":/qt/qml/BraskVPN/icons/%1.svg").arg(name));
    reader.setScaledSize(size);
    return blurred(reader.read(), padding, blurRadius);
}

QImage SymbolIcon::blurred(const QImage& shape, int padding, double blurRadius)
{
    if (shape.isNull())
        return {};
    QImage mask(shape.size() + QSize(2 * padding, 2 * padding), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The painter is scoped so it has ended before boxBlur writes to the image's bits.
        QPainter painter(&mask);
        painter.drawImage(padding, padding, shape);
    }
    // Three box passes each way come close to a gaussian of the same radius.
    const int box = int(std::lround(blurRadius / 2));
    // Example: blurRadius 8 gives box 4, a 9-pixel window per pass. A blurRadius below 1 rounds to
    // 0 and boxBlur returns at once, leaving the plain padded shape.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(mask, box, true);
        boxBlur(mask, box, false);
    }
    return mask;
}

QImage SymbolIcon::renderShape(QSize size) const
{
    // No padding and no blur: the unblurred shape.
    return renderMask(m_name, size, 0, 0);
}

QImage SymbolIcon::tinted(const QImage& mask, const QColor& color)
{
    QImage image = mask;
    QPainter painter(&image);
    // SourceIn keeps each pixel's alpha from the mask and takes the colour from the fill, so an
    // opaque colour on a pixel of alpha 0.5 yields that colour at alpha 0.5.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QSGNode* SymbolIcon::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(oldNode);
    // A hidden icon (a glow shown only in one state) renders its mask when it is first shown: blurring
    // one costs more than the rest of the first frame's drawing.
    if (!isVisible())
        return node;
    QQuickWindow* win = window();
    if (!win || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    const qreal dpr = win->effectiveDevicePixelRatio();
    // Room for the glow in device pixels. Blur 4 at ratio 2 gives padding 12, and the blur itself
    // then runs at radius 8.
    const int padding = int(std::ceil(m_blur * 1.5 * dpr));
    // A dirty mask is rebuilt only once the item is visible, at the item's size in device pixels.
    if (m_maskDirty) {
        m_mask = blurred(renderShape(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)))), padding,
                         m_blur * dpr);
        m_maskDirty = false;
    }
    if (m_mask.isNull()) {
        delete node;
        return nullptr;
    }
    // A new node has no texture yet, so the tint must be uploaded whatever the flag says.
    if (!node) {
        node = win->createImageNode();
        // Because the node owns its texture, setting a new one after a colour or mask change
        // releases the old one.
        node->setOwnsTexture(true);
        m_imageDirty = true;
    }
    if (m_imageDirty) {
        node->setTexture(win->createTextureFromImage(tinted(m_mask, m_color), QQuickWindow::TextureCanUseAtlas));
        m_imageDirty = false;
    }
    // The padding back in points: 12 pixels at ratio 2 is 6 points. `full` therefore runs from -6
    // to width+6, and the texture overhangs the item on every side.
    const qreal pad = padding / dpr;
    const QRectF full(-pad, -pad, width() + 2 * pad, height() + 2 * pad);
    node->setFiltering(QSGTexture::Linear);
    placePieces(node, full, drawnPieces(full, coveredRect().intersected(full)), win);
    return node;
}

QList<SymbolIcon::Piece> SymbolIcon::drawnPieces(const QRectF& full, const QRectF& hole) const
{
    // Source equals target because both are in the points of `full`; placePieces maps sources to
    // texels.
    if (hole.isEmpty())
        return {{full, full}};
    // The top and bottom bands span the full width and the side bands only the hole's height, so
    // the four never overlap.
    const QRectF bands[] = {QRectF(full.left(), full.top(), full.width(), hole.top() - full.top()),
                            QRectF(full.left(), hole.top(), hole.left() - full.left(), hole.height()),
                            QRectF(hole.right(), hole.top(), full.right() - hole.right(), hole.height()),
                            QRectF(full.left(), hole.bottom(), full.width(), full.bottom() - hole.bottom())};
    QList<Piece> result;
    for (const QRectF& band : bands)
        result.append({band, band});
    return result;
}

void SymbolIcon::placePieces(QSGImageNode* node, const QRectF& full, const QList<Piece>& pieces, QQuickWindow* win) const
{
    // The node draws the first piece and children sharing its texture the others: one batch, since
    // they share one material.
    while (node->childCount() > pieces.size() - 1) {
        QSGNode* extra = node->lastChild();
        node->removeChildNode(extra);
        delete extra;
    }
    // The node keeps one child per piece after the first: extra children are deleted and missing
    // ones created.
    while (node->childCount() < pieces.size() - 1) {
        QSGImageNode* piece = win->createImageNode();
        // Children borrow the parent's texture and must not free it.
        piece->setOwnsTexture(false);
        // A node joins the tree with its texture: the software renderer draws it as soon as it is added.
        piece->setTexture(node->texture());
        node->appendChildNode(piece);
    }
    // Example: at ratio 2, a 24-point item with padding 12 gives a 72-pixel texture over a
    // 36-point `full`. sx is then 2, and a top band (-6, -6, 36, 6) maps to texels (0, 0, 72, 12).
    const QSizeF texels = node->texture()->textureSize();
    const auto source = [&](const QRectF& r) {
        const double sx = texels.width() / full.width();
        const double sy = texels.height() / full.height();
        return QRectF((r.left() - full.left()) * sx, (r.top() - full.top()) * sy, r.width() * sx, r.height() * sy);
    };
    // pieces[0] is read unconditionally, so drawnPieces must return at least one piece.
    node->setRect(pieces[0].target);
    node->setSourceRect(source(pieces[0].source));
    QSGNode* child = node->firstChild();
    for (qsizetype i = 1; i < pieces.size(); ++i, child = child->nextSibling()) {
        auto* piece = static_cast<QSGImageNode*>(child);
        // After a new tint the parent holds a new texture, and a child still pointing at the old
        // one is switched to it.
        if (piece->texture() != node->texture())
            piece->setTexture(node->texture());
        piece->setFiltering(QSGTexture::Linear);
        piece->setRect(pieces[i].target);
        piece->setSourceRect(source(pieces[i].source));
    }
}
