import QtQuick
import BraskVPN

// A screen presented from below (a full-screen cover or a sheet): built when `shown` turns true, slid up
// into place, slid down again when `shown` turns false and only then taken away, so every opening gets
// a new screen and nothing hidden stays built. Keyboard focus moves into the screen when it is built.
Loader {
    id: root

    property bool shown: false
    // 0 off screen, 1 in place.
    property real presented: shown ? 1 : 0
    Behavior on presented { SpringNumberAnimation { response: 0.4; dampingFraction: 1 } }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    y: (1 - presented) * height
    active: shown || presented > 0
    onLoaded: item.forceActiveFocus()
}
