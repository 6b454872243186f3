#pragma once

#include "SymbolIcon.h"

// A soft shadow or glow: a rounded rectangle the size of the item (a circle when `cornerRadius` is half
// its side), blurred by `blur` points beyond the item and filled with `color`. Made once per size, corner
// and blur into a plain texture like a blurred symbol, so a glow that pulses animates this item's
// opacity or scale and never renders the blur again.
class SoftShadow : public SymbolIcon {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit SoftShadow(QQuickItem* parent = nullptr) : SymbolIcon(parent) {}

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

signals:
    void cornerRadiusChanged();

protected:
    QImage renderShape(QSize size) const override;

private:
    double m_cornerRadius = 0;
};
