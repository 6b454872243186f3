import QtQuick
import BraskVPN

// One language of the picker: its flag and its name in its own script, and a checkmark when it is the
// current language. A tap, Space or Enter runs `action`.
CardButton {
    id: root

    // A language as SettingsChoices lists it: rawValue, flag, nativeName, roundedFont.
    property var language: null
    property bool isSelected: false
    readonly property alias checkmark: checkmark
    readonly property alias nameText: name

    signal action()

    onActivated: action()
    verticalPadding: 12
    fillColor: isSelected ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.03)
    borderColor: isSelected ? Qt.rgba(1, 1, 1, 0.3) : "transparent"
    Behavior on fillColor { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }
    Behavior on borderColor { SpringColorAnimation { response: 0.3; dampingFraction: 0.7 } }

    Accessible.role: Accessible.RadioButton
    Accessible.name: language ? language.nativeName : ""
    Accessible.checkable: true
    Accessible.checked: isSelected
    Accessible.selectable: true
    Accessible.selected: isSelected
    // A radio button lists Toggle first: a screen reader's activate runs it, so it picks as a tap does.
    // A screen reader reaches a covered (disabled) control too: like a tap, its action then does nothing.
    Accessible.onToggleAction: if (root.enabled) root.activated()

    Row {
        width: parent.width
        spacing: 14

        Text {
            id: flag
            anchors.verticalCenter: parent.verticalCenter
            text: root.language ? root.language.flag : ""
            font: Texts.emoji(22)
            Accessible.ignored: true
        }

        // Scripts the dot-matrix face cannot draw well use the system face, bold.
        Text {
            id: name
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - flag.width - checkmark.width - 2 * 14
            text: root.language ? root.language.nativeName : ""
            font: root.language && root.language.roundedFont ? Texts.system(16, Font.Bold) : Texts.dotMatrix(16)
            color: "white"
            elide: Text.ElideRight
            // At the leading edge, Arabic too.
            horizontalAlignment: Text.AlignLeft
        }

        SelectionCheckmark {
            id: checkmark
            anchors.verticalCenter: parent.verticalCenter
            shown: root.isSelected
        }
    }
}
