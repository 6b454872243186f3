import QtQuick
import BraskVPN

// A tappable rounded card of the settings screens: a tap, Space or Enter emits `activated`; it shows a
// focus ring for the keyboard. The content goes inside, laid out by the user with the padding given.
Item {
    id: root

    property color fillColor: Qt.rgba(1, 1, 1, 0.05)
    property color borderColor: "transparent"
    property real horizontalPadding: 16
    property real verticalPadding: 14
    default property alias content: body.data
    readonly property alias body: body
    readonly property alias background: background

    signal activated()

    implicitHeight: body.childrenRect.height + 2 * verticalPadding
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.focusable: true
    // A screen reader reaches a covered (disabled) control too: like a tap, its action then does nothing.
    Accessible.onPressAction: if (root.enabled) root.activated()

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 12
        color: root.fillColor
        border.width: 1
        border.color: root.borderColor
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.leftMargin: root.horizontalPadding
        anchors.rightMargin: root.horizontalPadding
        anchors.topMargin: root.verticalPadding
        anchors.bottomMargin: root.verticalPadding
    }

    FocusRing {}

    MouseArea {
        anchors.fill: parent
        onClicked: root.activated()
    }

    Keys.onSpacePressed: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()
}
