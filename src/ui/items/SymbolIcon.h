#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QSGImageNode;

// One of the bundled symbols (icons/<name>.svg, drawn white) in a colour, optionally blurred into a soft
// glow that spreads `blur` points beyond the item. Rendered once per size, colour and blur into a plain
// texture: no shader effect, so a still icon costs one textured quad a frame.
class SymbolIcon : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY blurChanged)

public:
    explicit SymbolIcon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double blur() const { return m_blur; }
    void setBlur(double blur);

    // The symbol's white shape at `size` pixels, `padding` pixels of room on every side, blurred by
    // `blurRadius` pixels; null when there is no such symbol.
    static QImage renderMask(const QString& name, QSize size, int padding, double blurRadius);
    // `shape` with `padding` pixels of room on every side, blurred by `blurRadius` pixels.
    static QImage blurred(const QImage& shape, int padding, double blurRadius);
    // `mask` with every pixel's colour replaced by `color`, its alpha scaled by the mask's.
    static QImage tinted(const QImage& mask, const QColor& color);

signals:
    void nameChanged();
    void colorChanged();
    void blurChanged();

protected:
    // The white shape at `size` pixels, unblurred; null when there is none. The bundled symbol here.
    virtual QImage renderShape(QSize size) const;
    // The shape must be drawn again (its size, kind or blur changed).
    void invalidateMask();
    // The part of the item (in its own points) that an opaque face above hides: left undrawn, so the
    // texture blends only the pixels that can show. Empty for none.
    virtual QRectF coveredRect() const { return {}; }
    // One quad of the texture: `target` in the item's points, `source` in the points of the texture's
    // own layout `full` (the item grown by the blur's room on every side).
    struct Piece {
        QRectF target;
        QRectF source;
    };
    // The quads that draw the texture laid out over `full`, leaving out `hole`: the whole of it in place
    // without a hole, the bands above, left of, right of and below the hole with one.
    virtual QList<Piece> drawnPieces(const QRectF& full, const QRectF& hole) const;

    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void placePieces(QSGImageNode* node, const QRectF& full, const QList<Piece>& pieces, QQuickWindow* win) const;

    QString m_name;
    QColor m_color = Qt::white;
    double m_blur = 0;
    QImage m_mask; // cached white shape for the current name, size and blur
    bool m_maskDirty = true;
    bool m_imageDirty = true;
};
