import QtQuick
import BraskVPN

// A setting with a symbol, a title, a short explanation and a switch. A flip (tap, Space or Enter)
// writes the new value through `isOnEdited`, gives a light tick from a generator of its own, then
// reports `changed`. The switch shows `isOn` as the owner gives it and never sets it itself: when the
// owner's store refuses the value, the switch stays (or flips back), and so does what a screen reader
// is told.
CardButton {
    id: root

    property string icon: ""
    property string title: ""
    property string subtitle: ""
    property bool isOn: false
    readonly property alias knob: knob

    // The write of the two-way value.
    signal isOnEdited(bool value)
    // After the write and the haptic, with the new value.
    signal changed(bool value)

    function flip() {
        const value = !isOn;
        isOnEdited(value);
        Haptics.freshLightImpact();
        changed(value);
    }

    onActivated: flip()

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.description: root.subtitle
    Accessible.checkable: true
    Accessible.checked: root.isOn
    // A screen reader reaches a covered (disabled) control too: like a tap, its action then does nothing.
    Accessible.onToggleAction: if (root.enabled) root.flip()

    Row {
        width: parent.width
        spacing: 14

        Item {
            width: 28
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            SymbolIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: root.icon
                color: "white"
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28 - track.width - 2 * 14
            spacing: 2
            FittedText {
                width: parent.width
                text: root.title
                baseFont: Texts.dotMatrix(14)
                color: "white"
                horizontalAlignment: Text.AlignLeft
            }
            // One line, drawn smaller where the language needs the room; where that would make it too
            // small to read it takes a second line and the row grows.
            FittedText {
                width: parent.width
                text: root.subtitle
                baseFont: Texts.system(11)
                oneLine: true
                color: Theme.gray
                horizontalAlignment: Text.AlignLeft
            }
        }

        // The switch: white when on.
        Rectangle {
            id: track
            anchors.verticalCenter: parent.verticalCenter
            width: 51
            height: 31
            radius: height / 2
            color: root.isOn ? "white" : Qt.rgba(120 / 255, 120 / 255, 128 / 255, 0.32)
            Behavior on color { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }

            Rectangle {
                id: knob
                y: 2
                x: root.isOn ? track.width - width - 2 : 2
                Behavior on x { SpringNumberAnimation { response: 0.3; dampingFraction: 0.7 } }
                width: 27
                height: 27
                radius: width / 2
                color: "white"
                border.width: 0.5
                border.color: Qt.rgba(0, 0, 0, 0.2)
            }
        }
    }
}
