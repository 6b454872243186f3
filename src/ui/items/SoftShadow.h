#pragma once

#include "SymbolIcon.h"

// A soft shadow or glow: a rounded rectangle the size of the item (a circle when `cornerRadius` is half
// its side), blurred by `blur` points beyond the item and filled with `color`. Made once per size, corner
// and blur into a plain texture like a blurred symbol, so a glow that pulses animates this item's
// opacity, scale or `drawnBlur` and never renders the blur again.
class SoftShadow : public SymbolIcon {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    // The blur it is drawn at (0: at `blur`). The falloff beyond the item's edges, made at `blur`, is
    // stretched or squeezed to it: a blurred edge's falloff scales with its blur.
    Q_PROPERTY(double drawnBlur READ drawnBlur WRITE setDrawnBlur NOTIFY drawnBlurChanged)
    // An opaque face of the same shape lies on top: the glow beneath its middle is left undrawn.
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)

public:
    explicit SoftShadow(QQuickItem* parent = nullptr) : SymbolIcon(parent) {}

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double drawnBlur() const { return m_drawnBlur; }
    void setDrawnBlur(double blur);
    bool covered() const { return m_covered; }
    void setCovered(bool covered);

signals:
    void cornerRadiusChanged();
    void drawnBlurChanged();
    void coveredChanged();

protected:
    QImage renderShape(QSize size) const override;
    QRectF coveredRect() const override;
    QList<Piece> drawnPieces(const QRectF& full, const QRectF& hole) const override;

private:
    double m_cornerRadius = 0;
    double m_drawnBlur = 0;
    bool m_covered = false;
};
