pragma Singleton
import QtQuick

// The system colours of the dark appearance and the standard timing curves the screens use.
QtObject {
    readonly property color red: "#ff453a"
    readonly property color orange: "#ff9f0a"
    readonly property color yellow: "#ffd60a"
    readonly property color green: "#30d158"
    readonly property color gray: "#8e8e93"

    // Cubic bezier timing curves, as easing.bezierCurve lists.
    readonly property var easeInOut: [0.42, 0, 0.58, 1, 1, 1]
    readonly property var easeOut: [0, 0, 0.58, 1, 1, 1]
    readonly property var easeIn: [0.42, 0, 1, 1, 1, 1]

    // The platform's standard padding around rows and labels.
    readonly property real padding: 16
}
