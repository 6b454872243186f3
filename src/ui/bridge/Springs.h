#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The one mapping of a spring (response in seconds, damping fraction) onto a Qt animation: its settling
// time as the duration and its path as a bezier-spline easing. SpringNumberAnimation uses it.
class Springs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Springs(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static int duration(double response, double dampingFraction);
    // Flat list for easing.bezierCurve: c1x, c1y, c2x, c2y, x, y per segment.
    Q_INVOKABLE static QVariantList curve(double response, double dampingFraction);
};
