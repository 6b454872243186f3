import QtQuick
import BraskVPN

// One ad of a run on the progress view: a check once rewarded, a faint disc with a spinner while it is
// the one loading or playing, else an empty outline.
Item {
    id: root

    property bool completed: false
    property bool current: false
    // The interface language; the tables have no text for a waiting ad, so that one stays English.
    property string languageRaw: ""

    width: 24
    height: 24
    Accessible.role: Accessible.StaticText
    Accessible.name: completed ? Texts.text("done", languageRaw) : current ? Texts.text("watchingAd", languageRaw)
                                                                             : "waiting"

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(1, 1, 1, 0.2)
        visible: !root.completed && !root.current
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.3)
        visible: !root.completed && root.current
        ActivityIndicator {
            anchors.centerIn: parent
            scale: 0.8
            visible: parent.visible
        }
    }

    // The check comes in with a fade and a grow, on the row's spring.
    SymbolIcon {
        id: check
        anchors.fill: parent
        name: "checkmark.circle.fill"
        opacity: root.completed ? 1 : 0
        scale: root.completed ? 1 : 0.5
        visible: opacity > 0
        Behavior on opacity { SpringNumberAnimation { response: 0.3; dampingFraction: 0.7 } }
        Behavior on scale { SpringNumberAnimation { response: 0.3; dampingFraction: 0.7 } }
    }
}
