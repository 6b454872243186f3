import QtQuick
import BraskVPN

// A selectable card for one DNS resolver: its symbol, name and address, and a checkmark when selected.
// A tap gives a medium tick from a generator of its own, then runs `action`. Looks selected only while
// the owner says so.
CardButton {
    id: root

    // A DNSProvider: rawValue, displayName, primaryAddress, iconName.
    property var provider: null
    property bool isSelected: false

    signal action()

    onActivated: {
        Haptics.freshMediumImpact();
        action();
    }

    fillColor: isSelected ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.05)
    borderColor: isSelected ? Qt.rgba(1, 1, 1, 0.3) : "transparent"
    Behavior on fillColor { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }
    Behavior on borderColor { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }
    scale: isSelected ? 1 : 0.98
    Behavior on scale { SpringNumberAnimation { response: 0.3; dampingFraction: 0.7 } }

    Accessible.role: Accessible.RadioButton
    Accessible.name: provider ? provider.displayName + ", " + provider.primaryAddress : ""
    Accessible.checkable: true
    Accessible.checked: isSelected
    Accessible.selectable: true
    Accessible.selected: isSelected
    // A radio button lists Toggle first: a screen reader's activate runs it, so it selects as a tap does.
    // A screen reader reaches a covered (disabled) control too: like a tap, its action then does nothing.
    Accessible.onToggleAction: if (root.enabled) root.activated()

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
                name: root.provider ? root.provider.iconName : ""
                color: root.isSelected ? "white" : Theme.gray
                Behavior on color { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28 - checkmark.width - 2 * 14
            spacing: 2
            Text {
                text: root.provider ? root.provider.displayName : ""
                font: Texts.dotMatrix(14)
                color: "white"
            }
            Text {
                text: root.provider ? root.provider.primaryAddress : ""
                font: Texts.monospaced(11)
                color: Theme.gray
            }
        }

        SelectionCheckmark {
            id: checkmark
            anchors.verticalCenter: parent.verticalCenter
            shown: root.isSelected
        }
    }

    readonly property alias checkmark: checkmark
}
