import QtQuick

// Black text on a white capsule, padded 8 points on the sides and 3 above and below unless told.
Rectangle {
    property alias text: label.text
    property alias font: label.font
    property real horizontalPadding: 8
    property real verticalPadding: 3

    width: label.implicitWidth + 2 * horizontalPadding
    height: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: "white"

    Text {
        id: label
        anchors.centerIn: parent
        color: "black"
    }
}
