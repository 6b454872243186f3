#pragma once

#include "CircleMesh.h"

#include <QColor>
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// A ring of small round dots evenly spaced on the circle inscribed in the item, the first at twelve
// o'clock and the rest clockwise. Dots are always 6 points wide and centred on the circle, so they reach
// 3 points beyond the item. Rotation, scale and opacity come from the item's own properties.
class DottedCircleShape : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int dotCount READ dotCount WRITE setDotCount NOTIFY dotCountChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    static constexpr double kDotDiameter = 6.0;

    explicit DottedCircleShape(QQuickItem* parent = nullptr);

    int dotCount() const { return m_dotCount; }
    void setDotCount(int count);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // The 6 x 6 squares the dots fill in `rect`; none when `dotCount` is below 1.
    static QList<QRectF> dotRects(int dotCount, const QRectF& rect);

signals:
    void dotCountChanged();
    void colorChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    int m_dotCount = 0;
    QColor m_color = Qt::white;
    CircleMesh m_mesh;
};
