import QtQuick
import BraskVPN

// A number animation on one of the standard timing curves (Theme.easeInOut by default).
NumberAnimation {
    property var curve: Theme.easeInOut

    easing.type: Easing.BezierSpline
    easing.bezierCurve: curve
}
