import QtQuick
import BraskVPN

// The round close control of the full-screen screens: a bold grey cross, 32 x 32 points, on a faint
// white disc. Emits `clicked` on a tap, Space or Enter; the screen decides what else a close does.
Item {
    id: root

    // The screen reader's name for it, in the screen's language.
    property string accessibleName: "Close"

    signal clicked()

    width: 32
    height: 32
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleName
    Accessible.focusable: true
    // A screen reader reaches a covered (disabled) control too: like a tap, its action then does nothing.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.1)
    }

    SymbolIcon {
        anchors.centerIn: parent
        width: 14
        height: 14
        name: "xmark"
        color: Theme.gray
    }

    FocusRing { cornerRadius: root.width / 2 }

    MouseArea {
        anchors.fill: parent
        anchors.margins: -6
        onClicked: root.clicked()
    }

    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
}
