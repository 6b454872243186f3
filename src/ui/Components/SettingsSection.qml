import QtQuick
import BraskVPN

// A titled group of the settings screens, 20 points in from each side: the header, then the items. Until
// `appeared` it is hidden 20 points lower and takes no tap or keyboard focus; then it fades and rises in
// with a spring.
Column {
    id: root

    property string title: ""
    property bool appeared: true
    // Space between the items, when they are laid out in a column of their own.
    property real itemSpacing: 10
    default property alias items: body.data

    x: 20
    width: parent ? parent.width - 40 : implicitWidth
    spacing: 10

    enabled: appeared
    opacity: appeared ? 1 : 0
    Behavior on opacity { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
    property real shift: appeared ? 0 : 20
    Behavior on shift { SpringNumberAnimation { response: 0.5; dampingFraction: 0.8 } }
    transform: Translate { y: root.shift }

    SettingsSectionHeader { title: root.title }

    Column {
        id: body
        width: parent.width
        spacing: root.itemSpacing
    }
}
