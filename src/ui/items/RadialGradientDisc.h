#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A disc filled with a radial gradient: `color` up to `startRadius` points from the centre, then fading
// linearly to nothing at `endRadius`. The gradient is computed once per size, scale and colour into a
// plain texture, so it looks the same under every renderer and costs one textured quad a frame.
class RadialGradientDisc : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double startRadius READ startRadius WRITE setStartRadius NOTIFY startRadiusChanged)
    Q_PROPERTY(double endRadius READ endRadius WRITE setEndRadius NOTIFY endRadiusChanged)

public:
    explicit RadialGradientDisc(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double startRadius() const { return m_startRadius; }
    void setStartRadius(double radius);
    double endRadius() const { return m_endRadius; }
    void setEndRadius(double radius);

    // Opacity factor (0 to 1) of the gradient at `distance` points from the centre.
    static double fade(double distance, double startRadius, double endRadius);
    // The gradient over `size` points at `devicePixelRatio` pixels per point, premultiplied, centred in
    // the image; each pixel takes the value at its centre.
    static QImage render(QSizeF size, qreal devicePixelRatio, const QColor& color, double startRadius,
                         double endRadius);

signals:
    void colorChanged();
    void startRadiusChanged();
    void endRadiusChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void invalidate();

    QColor m_color = Qt::white;
    double m_startRadius = 0;
    double m_endRadius = 100;
    bool m_dirty = true;
    qreal m_renderedRatio = 0;
};
