#pragma once

#include <QPointF>

// A white circle to fill, in canvas coordinates.
struct DotCircle {
    QPointF centre;
    double radius = 0;
    double opacity = 0;
};
