import QtQuick
import BraskVPN

// A colour change that moves like a spring of the given response (seconds) and damping fraction.
ColorAnimation {
    property real response: 0.55
    property real dampingFraction: 0.825

    duration: Springs.duration(response, dampingFraction)
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Springs.curve(response, dampingFraction)
}
