import QtQuick

// The visible keyboard focus of a control: a white outline around its parent while the parent has
// active focus. Drawn only then, so it costs nothing for mouse users.
Rectangle {
    property real margin: 3
    property real cornerRadius: 12

    anchors.fill: parent
    anchors.margins: -margin
    radius: cornerRadius + margin
    color: "transparent"
    border.width: 2
    border.color: "white"
    visible: parent && parent.activeFocus
}
